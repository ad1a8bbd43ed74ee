// The home screen's start-up request chain: the open-app report, the banner list, the
// post-banner step with the text dictionary download, and the version check.

#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "core/base_model.h"
#include "core/bind.h"
#include "core/open_app_report.h"
#include "core/request.h"
#include "core/text_dictionary.h"
#include "core/tool.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/strings_file.h"
#include "platform/base/utf8.h"
#include "platform/device/device.h"
#include "platform/net/http_client.h"
#include "platform/ui/application.h"
#include "shell/main_center_view_ctrl.h"

namespace {

constexpr double kTextDownloadTimeout = 60.0;
constexpr double kTextGetTimeout = 20.0;
// The download's own name beside "Text.strings" until it has been checked.
constexpr const char* kTextDownloadSuffix = ".new";

// Not ServiceRequest::queryUrl: this query is the time stamp alone, a value without a name.
std::string textDictionaryUrl() { return ServiceRequest::url("dl/Text.strings") + "?" + Tool::GetTimeStampStr(); }

// Why `bytes` cannot be the text dictionary; empty when they can. A dictionary without an entry
// (an empty answer, a byte-order mark alone) would only blank every text and minimum.
std::string textDictionaryFault(const std::string& bytes) {
  std::string why;
  if (const auto table = base::parseStrings(bytes, &why)) return table->empty() ? "no entry in it" : std::string();
  return why.empty() ? std::string("not a .strings dictionary") : why;
}

void keepOldTextDictionary(const std::string& why) {
  base::logf("Text.strings: the new dictionary is not used, the old one stays: %@", why);
}

void logFailedTextDownload(const std::string& why) { base::logf("Text.strings: the download failed: %@", why); }

// Puts a finished download of the text dictionary in place of "Text.strings" when it reads as a
// ".strings" dictionary with an entry; otherwise removes it and keeps the old dictionary. True
// when replaced.
bool replaceTextStrings(const std::filesystem::path& download) {
  std::error_code ec;
  std::string why = "the download cannot be read";
  if (const auto bytes = base::Files::readFile(download)) why = textDictionaryFault(*bytes);
  if (why.empty()) {
    std::filesystem::rename(download, textDictionaryPath(), ec);
    if (!ec) return true;
    why = ec.message();
  }
  keepOldTextDictionary(why);
  std::filesystem::remove(download, ec);
  return false;
}

}  // namespace

// ---- pure helpers ----

double MainCenterViewCtrl::decimalValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Only a plain decimal form (digits, a fraction, an exponent): no "inf", "nan" or hex.
  std::size_t end = i;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  }
  if (end == i || (end == i + 1 && text[i] == '.')) return 0.0;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t e = end + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    std::size_t digits = e;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    if (digits > e) end = digits;
  }
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + end, value, std::chars_format::general);
  (void)ptr;
  if (ec == std::errc::result_out_of_range)
    value = HUGE_VAL;
  else if (ec != std::errc())
    value = 0.0;
  return negative ? -value : value;
}

namespace {
// A version as a decimal number, read where it is: a number as it is, a text by decimalValue;
// none for anything else.
std::optional<double> versionOf(const base::Json& version) {
  if (version.is_number()) return version.get<double>();
  if (version.is_string()) return MainCenterViewCtrl::decimalValue(version.get_ref<const std::string&>());
  return std::nullopt;
}
}  // namespace

// ---- 1. the open-app report ----

void MainCenterViewCtrl::RequestFirstUID() {
  showHudWithText(std::nullopt);

  requestOpenAppTimes_.post("openapp.action", OpenAppReport::fields(),
                            bindWeak(weakSelf(), &MainCenterViewCtrl::handleOpenAppAnswer));
  Tool::appDlg()->canRequestOpenApp = false;
}

void MainCenterViewCtrl::openAppTimedOut() {
  showErrorHUDWithText(std::string("网络超时,稍后再尝试"));
  hideHudAfter(kTimeOutHudDelay);
  setTitle("未链接");
}

void MainCenterViewCtrl::handleOpenAppAnswer(const base::Json& answer) {
  if (OpenAppReport::storeAnswer(answer, OpenAppReport::kHomeScreen) == OpenAppReport::Outcome::ErrMsg) {
    setTitle("沐岚");
  }
  requestOpenAppTimes_.succeeded();
  chainCalls_.after(kChainDelay, bindWeak(weakSelf(), &MainCenterViewCtrl::loadADImage));
}

// ---- 2. the banner list ----

void MainCenterViewCtrl::loadADImage() {
  // Without a stored identifier the list is asked for user "0"; the platform type is not signed.
  const net::Fields fields = ServiceRequest::form(
      {{"uid", ServiceRequest::MissingUid::Zero}, "deviceId", "tstamp", "platType"}, {"uid", "deviceId", "tstamp"});
  requestADlistTimes_.post("adlist.action", fields, bindWeak(weakSelf(), &MainCenterViewCtrl::handleBannerAnswer));
}

void MainCenterViewCtrl::handleBannerAnswer(const base::Json& answer) {
  base::logf(" ADList_URL - JSON: %@", base::describe(answer));
  banners_ = BaseModel::recordsFrom<ADModel>(answer, kMaxBanners, "ADList_URL", "banners");
  if (!answer.is_array()) {
    // An object (an "errMsg", say) or a scalar holds no banners: read as an empty list.
    base::log("ADList_URL - answer is not a list, read as no banners");
  }
  const std::size_t count = banners_.size();
  if (count >= 2) {
    tableViewHasHeader(true);
    if (pageControl_) {
      pageControl_->setNumberOfPages(static_cast<int>(count));
      if (headerView_ && pageControl_->superview() != headerView_.get()) headerView_->addSubview(pageControl_);
    }
  }
  if (count == 0) {
    tableViewHasHeader(false);
    hideHud();
    return;
  }
  fillBanners();
  requestADlistTimes_.succeeded();
  loadDataSuccess();
}

// ---- 3. the post-banner step ----

void MainCenterViewCtrl::loadDataSuccess() {
  if (tableView_) tableView_->reloadData();
  hideHud();
  const std::string uid = Tool::GetUID();
  if (!base::isEmptyValue(base::Json(uid))) setTitle(base::format("拓瑞ID:%@", {uid}));
  if (Tool::hadGotRedPacket() != 1 && !redPacketView_) showRedPacketView();
  Tool::ShowMyScoreWithController(self());

  if (device::Device::systemVersionNumber() >= 7.0) {
    downloadTextString();
  } else {
    downloadTextStringWithIOS_6();
  }

  Tool::CheckTaskStatusWithTaskID(0);
  chainCalls_.after(kChainDelay, bindWeak(weakSelf(), &MainCenterViewCtrl::CheckVersion));
}

// ---- 4. the text dictionary ----
// A new dictionary replaces "Text.strings" only once it is complete and reads as a ".strings"
// dictionary with an entry: a failed, cut, garbled or empty download leaves the previous
// dictionary in place, and the log says why. The download goes into "Text.strings.new" beside
// the old one and is checked there; the body of the GET (before system 7) is checked as it
// came and written in one step. The file is always named "Text.strings" in the documents
// folder, whatever name the answer suggests: the server never chooses a path here.

void MainCenterViewCtrl::downloadTextString() {
  const std::string path = textDictionaryPath().string();
  const std::string temp = path + kTextDownloadSuffix;
  // A download larger than a dictionary may be stops there (base::kMaxStringsBytes).
  textDownload_ = net::download(
      textDictionaryUrl(), temp, kTextDownloadTimeout,
      [path, temp](const net::Response& r) {
        bool saved = false;
        if (r.ok()) {
          saved = replaceTextStrings(temp);
        } else {
          logFailedTextDownload(r.error);
          std::error_code ec;
          std::filesystem::remove(temp, ec);  // the transport leaves none; an earlier run's may be there
        }
        base::logf("File downloaded to: %@", saved ? path : std::string("(null)"));
      },
      base::kMaxStringsBytes);
}

void MainCenterViewCtrl::downloadTextStringWithIOS_6() {
  net::GetRequest request;
  request.url = textDictionaryUrl();
  request.timeoutSeconds = kTextGetTimeout;
  request.maxBytes = base::kMaxStringsBytes;
  const auto path = textDictionaryPath();
  textDownload_ = net::transport().send(std::move(request), [path](net::Response r) {
    // A failed transfer changes nothing; the log says why.
    if (!r.ok() || r.status < 200 || r.status > 299) {
      return logFailedTextDownload(r.ok() ? "status " + std::to_string(r.status) : r.error);
    }
    if (!base::isValidUtf8(r.body)) {
      base::log("Text.strings: the answer is not UTF-8 text, not saved");
      return;
    }
    if (const std::string why = textDictionaryFault(r.body); !why.empty()) return keepOldTextDictionary(why);
    if (!base::Files::writeFileAtomic(path, r.body)) {
      base::log("Text.strings: could not be written");
      return;
    }
    base::log(".....");
  });
}

// ---- 5. the version check ----

void MainCenterViewCtrl::CheckVersion() {
  if (base::isEmptyValue(base::Json(Tool::GetUID()))) return;
  // The version is sent but not signed.
  const net::Fields fields = ServiceRequest::form({"uid", "deviceId", "platType", "tstamp", "version"},
                                                  {"uid", "deviceId", "platType", "tstamp"});
  requestCheckVerTimes_.post("checkversion.action", fields,
                             bindWeak(weakSelf(), &MainCenterViewCtrl::handleVersionAnswer));
}

void MainCenterViewCtrl::handleVersionAnswer(const base::Json& answer) {
  base::logf(" CHECKSVERSION_URL - JSON: %@", base::describe(answer));
  if (!answer.is_object()) {
    base::logf("CHECKSVERSION_URL - answer is not a dictionary, no update offered: %@", base::excerptOf(answer));
  } else if (!ServiceRequest::hasErrMsg(answer)) {
    // Both values are read where they are in the answer, never copied before they are judged.
    const base::Json* dlurl = base::findValue(answer, "dlurl");
    if (dlurl && dlurl->is_string()) {
      downloadURL_ = base::stringValue(base::keptValue(dlurl, TextBound::kAddress, "CHECKSVERSION_URL dlurl"));
    } else {
      if (dlurl && !dlurl->is_null())
        base::logf("CHECKSVERSION_URL - dlurl is not a text: %@", base::excerptOf(*dlurl));
      downloadURL_.reset();
    }
    if (downloadURL_ && !base::isEmptyValue(*dlurl)) Tool::SaveDownloadUrl(dlurl);

    const base::Json* version = base::findValue(answer, "version");
    if (!base::isEmptyValue(version)) {
      const auto server = versionOf(*version);
      if (!server)
        base::logf("CHECKSVERSION_URL - version is neither a text nor a number: %@", base::excerptOf(*version));
      const double client = decimalValue(base::textValue(Tool::GetVersion()));
      if (server && *server > client) showUpdateAlert();
    }
  }
  requestCheckVerTimes_.succeeded();
}

void MainCenterViewCtrl::showUpdateAlert() {
  ui::AlertView::make("有新版本更新", "请尽快更新,部分新增功能会在新版本中才能使用",
                      std::weak_ptr<ui::AlertViewDelegate>(self()), std::string("取消更新并退出"), {"更新软件"})
      ->show();
}

void MainCenterViewCtrl::clickedButtonAtIndex(ui::AlertView& /*alert*/, int buttonIndex) {
  if (buttonIndex == 0) {
    Tool::appDlg()->exitApplication();
  } else if (buttonIndex == 1) {
    if (downloadURL_ && !base::isEmptyValue(base::Json(*downloadURL_)))
      ui::Application::shared().openURL(*downloadURL_);
  }
}

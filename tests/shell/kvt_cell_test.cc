/*
 * Tests KVTCell, a table row that shows a task record's icon, titles and summed reward text,
 * clears the image cache's disk store at most once per local day, and, for download tasks, opens a
 * popup over the window whose button hands the task off to the browser as a signed address. The
 * fixture sets a time zone eight hours ahead of UTC and a device model, and routes all network
 * traffic to an in-process transport that scripts image responses and records requests. popupFor
 * builds a window, adds a cell, gives it a record and opens the popup. The tests move the manual
 * clock to finish downloads and change days, and they check the opened address against an MD5
 * signature built in the test and against a service's own sign check.
 */
#include "shell/kvt_cell.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app_delegate_base.h"
#include "core/my_md5.h"
#include "core/tool.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device.h"
#include "platform/net/transport.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/image_cache.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"
#include "service/in_process_transport.h"
#include "tests/core/core_fixture.h"

namespace {

using coretest::kIdfa;
using coretest::kSignKey;
constexpr const char* kIcon = "http://img.test/icons/app.png";

// Builds a ListModel from raw JSON content, as the cell receives it.
std::shared_ptr<ListModel> task(base::Json content) { return BaseModel::initWithContent<ListModel>(content); }

// The query of an address as decoded fields, in order, read as the server reads a form: a
// raw "+" is a space, so a plus sign arrives only as "%2B".
net::Fields queryOf(const std::string& url) {
  std::string path, query;
  // Only the query part is used; the path is discarded.
  service::splitUrl(url, &path, &query);
  std::replace(query.begin(), query.end(), '+', ' ');
  return service::decodeForm(query);
}

class KVTCellTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Local time 8 hours ahead of UTC: the manual clock's start (22:13 UTC) is already the next day.
    const char* tz = std::getenv("TZ");
    // Records whether TZ was set at all, so TearDown can unset it instead of leaving an empty
    // value.
    savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "CST-8", 1);
    // tzset makes the new TZ take effect for local-time conversion in this process.
    tzset();
    // The model becomes the deviceType field of the hand-off address and its signature.
    device::Device::facts().model = "iPhone";
    transport_ = std::make_shared<service::InProcessTransport>();
    // Every request goes to the in-process transport, so tests can script responses and count
    // requests.
    net::setTransport(transport_);
  }
  void TearDown() override {
    CoreTest::TearDown();
    if (savedTz_) {
      setenv("TZ", savedTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  // Every cell uses the Default style and the reuse identifier "cell", which renderLine prints.
  static std::shared_ptr<KVTCell> makeCell() { return KVTCell::initWithStyle(ui::TableViewCellStyle::Default, "cell"); }
  // Something in the image cache's disk store.
  static void cacheSomething() {
    // Writes one file at the cache's path for an address, so diskCount sees one entry.
    ASSERT_TRUE(base::Files::writeFileAtomic(ui::ImageCache::shared().pathForURL("http://img.test/old.png"), "png"));
  }
  static std::size_t cachedFiles() { return ui::ImageCache::shared().diskCount(); }
  static std::string storedDate() { return base::textValue(base::UserDefaults::standard().objectForKey("date")); }

  // A download task shown in a cell inside a window, its popup open.
  std::shared_ptr<KVTCell> popupFor(base::Json content) {
    // A visible key window gives the popup a place to go and makes hit-testing real.
    window_ = ui::Window::make();
    window_->makeKeyAndVisible();
    auto cell = makeCell();
    // The row sits at y 100 to 160, so the later tap at (160, 130) lands on it.
    cell->setFrame(ui::Rect(0, 100, 320, 60));
    window_->addSubview(cell);
    cell->setListModel(task(std::move(content)));
    cell->showTaskView();
    return cell;
  }

  std::optional<std::string> savedTz_;
  std::shared_ptr<service::InProcessTransport> transport_;
  std::shared_ptr<ui::Window> window_;
};

TEST_F(KVTCellTest, RowViewsAndRecordTexts) {
  auto cell = makeCell();
  EXPECT_EQ(cell->reuseIdentifier(), "cell");
  EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
  EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
  EXPECT_EQ(cell->icon->frame(), ui::Rect(10, 10, 40, 40));
  EXPECT_EQ(cell->bTitle->frame(), ui::Rect(60, 15, 150, 15));
  EXPECT_EQ(cell->sTitle->frame(), ui::Rect(60, 32, 180, 15));
  EXPECT_EQ(cell->score->frame(), ui::Rect(240, 10, 70, 38));
  EXPECT_EQ(cell->score->textAlignment(), ui::TextAlignment::Right);
  for (const auto& v : {cell->icon->superview(), cell->bTitle->superview(), cell->score->superview()}) {
    EXPECT_EQ(v, cell->contentView().get());
  }

  // 150 is below 10000, so it is shown whole with a trailing "+".
  cell->setListModel(task({{"title", "天天爱消除"}, {"summary", "安装并试玩3分钟"}, {"priceOut1", 150}}));
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->bTitle->text(), "天天爱消除");
  EXPECT_EQ(cell->sTitle->text(), "安装并试玩3分钟");
  EXPECT_EQ(cell->score->text(), "150+");
  // renderLine joins the reuse identifier and the three texts with separators.
  EXPECT_EQ(cell->renderLine(), "[cell] 天天爱消除 | 安装并试玩3分钟 | 150+");

  // A nil record keeps the one the cell had.
  const auto kept = cell->listModel();
  cell->setListModel(nullptr);
  EXPECT_EQ(cell->listModel(), kept);
}

TEST_F(KVTCellTest, RewardTextOfTheSummedAmounts) {
  // Amounts of 10000 and more are shown in units of 10000 with one decimal, which is dropped when
  // it is zero: 15000 gives "1.5万+", 12345 gives 1.2345 shown as "1.2万+", 19999 gives 1.9999
  // rounded to "2.0万+", while 20000 gives "2万+". Totals of zero or below give no text.
  struct Case {
    base::Json content;
    std::optional<std::string> text;
  } cases[] = {
      {{{"priceOut1", 0}}, std::nullopt},
      {{{"priceOut1", -5}}, std::nullopt},
      {base::Json::object(), std::nullopt},
      {{{"priceOut1", 1}}, "1+"},
      {{{"priceOut1", 9999}}, "9999+"},
      {{{"priceOut1", 10000}}, "1万+"},
      {{{"priceOut1", 20000}}, "2万+"},
      {{{"priceOut1", 15000}}, "1.5万+"},
      {{{"priceOut1", 12345}}, "1.2万+"},
      {{{"priceOut1", 19999}}, "2.0万+"},
      // Every amount counts, whatever form it came in; null and absent count 0.
      {{{"priceOut1", "5000"}, {"priceOut2", 3000}, {"priceOut3", nullptr}, {"priceOut5", 2000}}, "1万+"},
      {{{"priceOut1", 100}, {"priceOut4", "x"}, {"priceOut5", 50}}, "150+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content.dump());
    auto cell = makeCell();
    // The stale text proves that cases expecting no text actually clear the label.
    cell->score->setText("stale");
    cell->setListModel(task(c.content));
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->score->text(), c.text);
  }
}

// The same cell is used as a menu row, with texts set directly and no record; repeated layout must
// not overwrite them.
TEST_F(KVTCellTest, MenuCellKeepsItsOwnTexts) {
  auto cell = makeCell();
  cell->icon->setImage(ui::Image::named("menu_home"));
  cell->bTitle->setText("首页");
  cell->sTitle->setText("赚拓币");
  for (int i = 0; i < 3; ++i) {
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
  }
  EXPECT_EQ(cell->bTitle->text(), "首页");
  EXPECT_EQ(cell->sTitle->text(), "赚拓币");
  EXPECT_FALSE(cell->score->text());
  EXPECT_EQ(cell->icon->image(), ui::Image::named("menu_home"));
  // No record was set, so the daily purge check never ran and no day was stored.
  EXPECT_EQ(base::UserDefaults::standard().objectForKey("date"), std::nullopt);
}

TEST_F(KVTCellTest, ImageCachePurgedAtMostOncePerLocalDay) {
  cacheSomething();
  auto cell = makeCell();
  // No day stored yet: today is stored (local time), nothing is cleared.
  cell->setListModel(task({{"id", 1}}));
  // The stored day is the local one, a day past the UTC date of the clock's start.
  EXPECT_EQ(storedDate(), "2023-11-15");
  EXPECT_EQ(cachedFiles(), 1u);
  // The same day again: no purge.
  cell->setListModel(task({{"id", 2}}));
  EXPECT_EQ(cachedFiles(), 1u);

  // The next day: one purge, then nothing more that day.
  loop().advanceClock(24 * 3600);
  cell->setListModel(task({{"id", 3}}));
  EXPECT_EQ(cachedFiles(), 0u);
  EXPECT_EQ(storedDate(), "2023-11-16");
  cacheSomething();
  // A different cell on the same day does not purge either, because the day is kept in user
  // defaults and not per cell.
  makeCell()->setListModel(task({{"id", 4}}));
  EXPECT_EQ(cachedFiles(), 1u);

  // A stored day that is empty by the service's test counts as none.
  base::UserDefaults::standard().setObject("date", base::Json("(null)"));
  cell->setListModel(task({{"id", 5}}));
  EXPECT_EQ(cachedFiles(), 1u);
  EXPECT_EQ(storedDate(), "2023-11-16");
}

TEST_F(KVTCellTest, IconFromDiskOrDownload) {
  base::LogCapture log;
  transport_->scriptAlways("app.png", service::Script::raw(200, "image/png", "PNG-BYTES"));
  auto cell = makeCell();
  cell->setListModel(task({{"icoImg", kIcon}}));
  // The log marks the download path when the icon is not on disk, and the image only arrives once
  // the loop runs.
  EXPECT_TRUE(log.contains("读下载"));
  EXPECT_FALSE(cell->icon->image());
  loop().runUntilIdle();
  EXPECT_EQ(cell->icon->image(), ui::Image::fromURL(kIcon));
  // These log lines are matched word for word, spacing included.
  EXPECT_TRUE(log.contains("finished2  image2 : http://img.test/icons/app.png"));
  EXPECT_TRUE(log.contains("expectedSize ; 0kb      -------   receivedSize 0kb "));

  // Now on disk: the next cell reads it from there.
  log.clear();
  auto second = makeCell();
  second->setListModel(task({{"icoImg", kIcon}}));
  // The log marks the disk path; the count below shows that the second cell made no request.
  EXPECT_TRUE(log.contains("读缓存"));
  loop().runUntilIdle();
  EXPECT_EQ(second->icon->image(), ui::Image::fromURL(kIcon));
  EXPECT_EQ(transport_->requestsTo("app.png").size(), 1u);

  // A failed load leaves the icon without image.
  transport_->scriptOnce("gone.png", service::Script::raw(404, "text/plain", "no"));
  auto third = makeCell();
  third->setListModel(task({{"icoImg", "http://img.test/gone.png"}}));
  loop().runUntilIdle();
  EXPECT_FALSE(third->icon->image());
}

TEST_F(KVTCellTest, ReusedCellKeepsTheIconOfItsCurrentRecord) {
  // The slow response arrives 5 s after its request, well after the fast one.
  transport_->scriptOnce("slow.png", service::Script::raw(200, "image/png", "SLOW", 5.0));
  transport_->scriptOnce("fast.png", service::Script::raw(200, "image/png", "FAST"));
  auto cell = makeCell();
  cell->setListModel(task({{"icoImg", "http://img.test/slow.png"}}));
  cell->setListModel(task({{"icoImg", "http://img.test/fast.png"}}));
  // After 10 s both loads have finished, yet the icon is the fast one, so the late result for the
  // replaced record was not applied.
  loop().fastForwardBy(10.0);
  EXPECT_EQ(cell->icon->image(), ui::Image::fromURL("http://img.test/fast.png"));
}

TEST_F(KVTCellTest, PopupOnlyForDownloadTasks) {
  struct Case {
    int taskType;
    bool shown;
  } cases[] = {{0, false}, {1, true}, {2, true}, {3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taskType);
    // taskType 1 and 2 are download tasks with a popup; 0 and 3 are not. When shown, the window
    // holds the cell plus the dimming view.
    auto cell = popupFor({{"taskType", c.taskType}, {"title", "T"}});
    EXPECT_EQ(cell->taskBaseBg() != nullptr, c.shown);
    EXPECT_EQ(window_->subviews().size(), c.shown ? 2u : 1u);
  }
}

TEST_F(KVTCellTest, PopupLayoutAndClose) {
  auto cell = popupFor({{"taskType", 1},
                        {"title", "天天爱消除"},
                        {"summary", "安装并试玩3分钟"},
                        {"payCon", "首次安装有效"},
                        {"priceOut1", "120"},
                        {"priceOut2", 30},
                        {"icoImg", kIcon}});
  const auto dim = cell->taskBaseBg();
  ASSERT_TRUE(dim);
  EXPECT_EQ(dim->superview(), window_.get());
  // The dimming view fills the whole window, 320 by 568.
  EXPECT_EQ(dim->frame(), ui::Rect(0, 0, 320, 568));
  EXPECT_EQ(dim->backgroundColor(), ui::Color(0, 0, 0, 0.3));
  const auto card = cell->taskBg();
  EXPECT_EQ(card->superview(), dim.get());
  EXPECT_EQ(card->frame().x(), 20);
  EXPECT_EQ(card->frame().width(), 280);
  // The card's height ends 13 points below the download button, and its vertical centre, 284, is
  // half of 568.
  EXPECT_EQ(card->frame().height(), cell->taskBut->frame().maxY() + 13);
  EXPECT_DOUBLE_EQ(card->frame().midY(), 284);
  EXPECT_TRUE(card->clipsToBounds());
  EXPECT_EQ(cell->taskTitle()->frame(), ui::Rect(55, 10, 250, 20));
  EXPECT_EQ(cell->taskTitle()->text(), "天天爱消除");
  EXPECT_EQ(cell->sTitleText->text(), "安装并试玩3分钟");
  EXPECT_FALSE(cell->sTitleText->isEditable());
  EXPECT_EQ(cell->taskScore()->text(), "120");
  EXPECT_EQ(cell->taskInfo()->text(), "首次安装有效");
  // 270 is the card's 280 width less 10.
  EXPECT_EQ(cell->taskInfo()->frame().width(), 270);
  EXPECT_FALSE(cell->taskInfo()->isScrollEnabled());
  EXPECT_GT(cell->taskBut->frame().minY(), cell->taskInfo()->frame().maxY());
  EXPECT_EQ(cell->taskBut->currentTitle(), "确定下载");
  EXPECT_TRUE(ui::findViewWithText(*window_, "赠送拓币:"));

  // The dimming covers the window: a tap on the row behind it reaches nothing there.
  EXPECT_EQ(window_->hitTest(ui::Point(160, 130)), dim);

  // The close button removes both; tapping it goes through the real hit-testing.
  auto close = card->viewWithName("GetRedClose");
  ASSERT_TRUE(close);
  EXPECT_EQ(ui::tapView(*close), ui::TapResult::Control);
  EXPECT_EQ(dim->superview(), nullptr);
  EXPECT_EQ(card->superview(), nullptr);
  EXPECT_EQ(window_->subviews().size(), 1u);
}

TEST_F(KVTCellTest, HandOffIsSignedAndOpenedInTheBrowser) {
  Tool::SaveUID(base::Json("10086"));
  auto cell =
      popupFor({{"id", 1234}, {"taskType", 1}, {"status", 1}, {"packageName", "com.tencent.game"}, {"title", "T"}});
  ASSERT_EQ(ui::tapView(*cell->taskBut), ui::TapResult::Control);
  const auto& opened = ui::Application::shared().openedURLs();
  ASSERT_EQ(opened.size(), 1u);
  // The clock does not move between the tap and this read, so the stamp matches the one in the
  // address.
  const std::string tstamp = Tool::GetTimeStampStr();
  // The signature input is uid, device id, tid, taskType, platType "2", device type, "ios", OS
  // version, app key, stamp and the key. Note that taskType comes before platType here, but after
  // it in the query.
  const std::string sign = MyMD5::md5(std::string("10086") + kIdfa + "1234" + "1" + "2" + "iPhone" + "ios" + "7.1" +
                                      "com.tencent.game" + tstamp + kSignKey);
  EXPECT_EQ(opened[0], std::string("http://service.test/appclick.action?uid=10086&deviceId=") + kIdfa +
                           "&tid=1234&platType=2&taskType=1&deviceType=iPhone&os=ios&osVersion=7.1"
                           "&appkey=com.tencent.game&tstamp=" +
                           tstamp + "&sign=" + sign);
  // The popup stays for the user's return from the browser; nothing went over the transport.
  EXPECT_TRUE(cell->taskBaseBg()->superview());
  EXPECT_TRUE(transport_->requests().empty());
  EXPECT_TRUE(ui::AlertQueue::shared().history().empty());
}

TEST_F(KVTCellTest, RestrictedTaskShowsTheAlertInstead) {
  auto cell = popupFor({{"id", 7}, {"taskType", 2}, {"status", 2}, {"title", "T"}});
  // Status 2 marks the task as restricted: an alert shows instead of an address being opened, and
  // the popup remains.
  cell->openAppStoreUrl(cell->taskBut.get());
  EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
  const auto alert = ui::AlertQueue::shared().current();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "目前该任务暂时被限制进入");
  EXPECT_EQ(alert->message(), "请尽快更换现IP地址\n刷新主界面后再次尝试进入");
  EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
  EXPECT_TRUE(cell->taskBaseBg()->superview());
}

// Texts from the server cannot add or change fields of the hand-off, and the server can
// still check the signature over the values as they were.
TEST_F(KVTCellTest, HostileServerTextsStayInsideTheirFields) {
  // A uid carrying "&" and "=" must stay one value rather than adding a sign field.
  Tool::SaveUID(base::Json("7&sign=0"));
  auto& facts = device::Device::facts();
  facts.systemVersion = "6.1";  // a hardware address as the device identifier, colons and all
  facts.macInterface = "lo";
  // With this system version the device identifier is a hardware address, so it contains colons.
  const std::string deviceId = Tool::GetUnique();
  if (deviceId.find(':') == std::string::npos) GTEST_SKIP() << "no readable hardware address here";
  // The app key carries "&", "#", a space, non-ASCII text, "+" and an escape sequence, each of
  // which must come back unchanged after decoding.
  const std::string appkey = "com.x&uid=1#frag=中 文+%41";
  // An id of "12abc" goes out as tid "12", so only its leading digits are used.
  auto cell = popupFor({{"id", "12abc"}, {"taskType", 1}, {"packageName", appkey}});
  cell->openAppStoreUrl();
  ASSERT_EQ(ui::Application::shared().openedURLs().size(), 1u);
  const std::string url = ui::Application::shared().openedURLs()[0];
  EXPECT_TRUE(ui::Application::shared().canOpenURL(url));
  // No raw "#", so no part of the address can turn into a fragment.
  EXPECT_EQ(url.find('#'), std::string::npos);
  EXPECT_NE(url.find("&deviceId=" + deviceId + "&"), std::string::npos) << url;

  // Decoding as a form shows exactly which fields the server would see and in what order.
  const net::Fields fields = queryOf(url);
  std::vector<std::string> names;
  for (const auto& f : fields) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"uid", "deviceId", "tid", "platType", "taskType", "deviceType", "os",
                                             "osVersion", "appkey", "tstamp", "sign"}));
  auto value = [&](const std::string& name) {
    for (const auto& f : fields)
      if (f.name == name) return f.value.value_or("");
    return std::string();
  };
  EXPECT_EQ(value("uid"), "7&sign=0");
  EXPECT_EQ(value("appkey"), appkey);
  EXPECT_EQ(value("tid"), "12");

  // The signature row the service needs for this address.
  using service::SignToken;
  service::Service server;
  server.setSignKey(kSignKey);
  // The service signs the fields in this order, with the literal tokens "2" and "ios"; the sign it
  // expects from the decoded values must equal the one sent.
  server.addSignOrder("appclick.action", {SignToken{"uid"}, SignToken{"deviceId"}, SignToken{"tid"},
                                          SignToken{"taskType"}, SignToken{"2", true}, SignToken{"deviceType"},
                                          SignToken{"ios", true}, SignToken{"osVersion"}, SignToken{"appkey"}});
  EXPECT_EQ(server.expectedSign("appclick.action", fields), value("sign"));
}

// No stored user goes out as the empty uid (as in every request); an absent package name as
// "(null)", in the address and the sign alike.
TEST_F(KVTCellTest, NoUserIsEmptyAndAbsentValuesAreNull) {
  // An explicit null package name is the absent case checked here.
  auto cell = popupFor({{"id", 1}, {"taskType", 1}, {"packageName", nullptr}});
  cell->openAppStoreUrl();
  ASSERT_EQ(ui::Application::shared().openedURLs().size(), 1u);
  const std::string url = ui::Application::shared().openedURLs()[0];
  // No stored user gives an empty uid value.
  EXPECT_NE(url.find("?uid=&"), std::string::npos) << url;
  EXPECT_NE(url.find("&appkey=(null)&"), std::string::npos) << url;
  const std::string tstamp = Tool::GetTimeStampStr();
  // With an empty uid, the signature input starts with the device id; "11" is tid 1 followed by
  // taskType 1.
  EXPECT_NE(url.find("&sign=" + MyMD5::md5(std::string(kIdfa) + "11" + "2" + "iPhone" + "ios" + "7.1" + "(null)" +
                                           tstamp + kSignKey)),
            std::string::npos)
      << url;
}

}  // namespace

#include <cmath>
#include <cstdint>
#include <string_view>

#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/base/user_defaults.h"
#include "platform/base/utf8.h"
#include "platform/ui/alert_view.h"

namespace {

base::UserDefaults& defaults() { return base::UserDefaults::standard(); }

// Every object setter: the value as PreferenceText reads it, where it is (null: absent); false
// when it is refused.
bool saveObject(const std::string& key, base::ValueRef value) {
  const PreferenceText text = PreferenceText::read(value);
  switch (text.kind) {
    case PreferenceText::Kind::Absent:
      defaults().removeObject(key);
      return true;
    case PreferenceText::Kind::Text:
      defaults().setObject(key, base::Json(text.text));
      return true;
    case PreferenceText::Kind::Refused:
      break;
  }
  base::logf("Preferences - Error: \"%@\" is not stored, the stored value stays: %@", key, base::excerptOf(*value));
  return false;
}

void failAlert(const char* title, const char* message) { ui::showAlert(title, message, "确定"); }

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One dot-separated piece of validateEmail: not empty; letters, digits, "_" and "-" only.
// Characters beyond ASCII count as letters (names in other scripts, U+FFFD typed as such too);
// broken bytes do not. In well-formed UTF-8 every byte below 0x80 is an ASCII character.
bool accountPieceOk(const std::string& piece) {
  if (piece.empty() || !base::isValidUtf8(piece)) return false;
  for (char c : piece) {
    if (static_cast<unsigned char>(c) < 0x80 && !(isAsciiLetter(c) || isAsciiDigit(c) || c == '_' || c == '-'))
      return false;
  }
  return true;
}

bool accountPartOk(const std::string& part) {
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = part.find('.', start);
    if (!accountPieceOk(part.substr(start, dot == std::string::npos ? std::string::npos : dot - start))) return false;
    if (dot == std::string::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

// ---- validators ----

bool Tool::isValidateMobileNum(const std::string& text) {
  // "^(1[0-9])\d{9}$": eleven digits, the first "1".
  bool ok = text.size() == 11 && text[0] == '1';
  for (char c : text) ok = ok && isAsciiDigit(c);
  if (!ok) failAlert("填写错误", "请检查是否填写有效手机格式");
  return ok;
}

bool Tool::isValidateEmail(const std::string& text) {
  // The whole text matches "[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4}"; checked by hand so
  // that a long hostile text costs linear time.
  auto localOk = [](char c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
  };
  auto domainOk = [](char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '.' || c == '-'; };
  bool ok = false;
  const std::size_t at = text.find('@');
  if (at != std::string::npos && at > 0) {
    const std::string local = text.substr(0, at);
    const std::string domain = text.substr(at + 1);
    const std::size_t lastDot = domain.rfind('.');
    ok = lastDot != std::string::npos && lastDot >= 1;
    for (char c : local) ok = ok && localOk(c);
    for (char c : domain) ok = ok && domainOk(c);
    if (ok) {
      const std::string tld = domain.substr(lastDot + 1);
      ok = tld.size() >= 2 && tld.size() <= 4;
      for (char c : tld) ok = ok && isAsciiLetter(c);
    }
  }
  if (!ok) failAlert("填写错误", "请检查是否填写有效邮箱格式");
  return ok;
}

bool Tool::checkIsNum(const std::string& text) {
  for (char c : text) {
    if (!isAsciiDigit(c) && c != '\n') return false;
  }
  return true;
}

bool Tool::checkHaveChinese(const std::string& text) {
  // The range lies inside the Basic Multilingual Plane and outside the surrogates, so a code
  // point in it is one UTF-16 code unit of the same value, and no other unit falls in it.
  for (char32_t cp : base::codePoints(text)) {
    if (cp >= 0x4E01 && cp <= 0x9FFE) {
      failAlert("请输入正确的账号", "账号包含中文或其他非法字符");
      return true;
    }
  }
  return false;
}

bool Tool::validateEmail(const std::optional<std::string>& text) {
  if (!text || text->find('@') == std::string::npos || text->find('.') == std::string::npos) {
    failAlert("填写错误", "请检查是否填写有效账号");
    return false;
  }
  const std::size_t at = text->find('@');
  return accountPartOk(text->substr(0, at)) && accountPartOk(text->substr(at + 1));
}

// ---- the text preference rule ----

PreferenceText PreferenceText::read(base::ValueRef value) {
  PreferenceText out;
  if (!value || value->is_null()) return out;
  const base::Json& v = *value;
  out.kind = Kind::Refused;
  if (v.is_string()) {
    const std::string& text = v.get_ref<const std::string&>();
    if (text.size() <= kMaxBytes) {
      out.kind = Kind::Text;
      out.text = text;
    }
  } else if (v.is_number_integer()) {
    out.kind = Kind::Text;
    out.text = v.is_number_unsigned() ? std::to_string(v.get<std::uint64_t>()) : std::to_string(v.get<std::int64_t>());
  } else if (v.is_number_float()) {
    // Only a whole number that a double holds exactly has one decimal text.
    const double d = v.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= 9007199254740992.0) {
      out.kind = Kind::Text;
      out.text = std::to_string(static_cast<long long>(d));
    }
  }
  return out;
}

// ---- stored preferences ----

bool Tool::SaveUID(base::ValueRef uid) { return saveObject("uid", uid); }
std::string Tool::GetUID() { return base::textValue(defaults().objectForKey("uid")); }
bool Tool::SaveIP(base::ValueRef ip) { return saveObject("ip", ip); }
std::string Tool::GetIP() { return base::textValue(defaults().objectForKey("ip")); }

void Tool::SaveTotal(std::int64_t total) { defaults().setInteger("total", total); }
std::int64_t Tool::GetTotal() { return defaults().integerForKey("total"); }
void Tool::SaveExchange(std::int64_t exchange) { defaults().setInteger("exchange", exchange); }
std::int64_t Tool::GetExchange() { return defaults().integerForKey("exchange"); }
void Tool::SaveDonation(std::int64_t donation) { defaults().setInteger("donation", donation); }
std::int64_t Tool::GetDonation() { return defaults().integerForKey("donation"); }
void Tool::SaveGetRedBag(std::int64_t redBag) { defaults().setInteger("redBag", redBag); }
std::int64_t Tool::hadGotRedPacket() { return defaults().integerForKey("redBag"); }

bool Tool::SaveQqGroup(base::ValueRef group) { return saveObject("qqgroup", group); }
base::Value Tool::GetQqGroup() { return defaults().objectForKey("qqgroup"); }
bool Tool::SaveProvice(base::ValueRef province) { return saveObject("provice", province); }
base::Value Tool::GetProvice() { return defaults().objectForKey("provice"); }
bool Tool::SaveCity(base::ValueRef city) { return saveObject("city", city); }
base::Value Tool::GetCity() { return defaults().objectForKey("city"); }
bool Tool::SaveDownloadUrl(base::ValueRef url) { return saveObject("dlurl", url); }
base::Value Tool::GetDownloadUrl() { return defaults().objectForKey("dlurl"); }
void Tool::SaveVersion() { saveObject("version", base::Json("1.211")); }
base::Value Tool::GetVersion() { return defaults().objectForKey("version"); }
bool Tool::SavePushTokenString(base::ValueRef token) { return saveObject("pushToken", token); }
base::Value Tool::GetPushTokenString() { return defaults().objectForKey("pushToken"); }
bool Tool::SaveAccount(base::ValueRef account, const std::string& key) { return saveObject(key, account); }
base::Value Tool::GetAccountForKey(const std::string& key) { return defaults().objectForKey(key); }

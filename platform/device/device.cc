/*
 * Builds the device facts in stages: defaults, then values from device.json in the bundle folder,
 * then an advertising identifier kept in the documents folder, which is created and saved when
 * missing or invalid. The facts live in one function-local static that load() replaces whole.
 * systemVersionNumber() reads the leading number of the stored version text.
 */
#include "platform/device/device.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <random>

#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"

namespace device {

namespace {

// Exactly 36 characters, with dashes at 8, 13, 18 and 23 and upper-case hex everywhere else; lower
// case fails, so callers upper-case first.
bool isUpperUuid(const std::string& s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

// Each of the 16 bytes is the low 8 bits of one draw. Dashes go before bytes 4, 6, 8 and 10,
// giving 8-4-4-4-12 upper-case hex digits, which is the form isUpperUuid accepts.
std::string randomUuid() {
  std::random_device rd;
  unsigned char bytes[16];
  for (auto& b : bytes) b = static_cast<unsigned char>(rd() & 0xFF);
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 0x0F];
  }
  return out;
}

std::string trimmed(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// An absent key keeps the default. A present value that is not a finite number above zero is
// logged and ignored, so a screenWidth of 0 leaves 320.
void readNumber(const base::Json& j, const char* key, double& out) {
  auto v = base::valueAt(j, key);
  if (!v) return;
  if (v->is_number() && std::isfinite(v->get<double>()) && v->get<double>() > 0) {
    out = v->get<double>();
  } else {
    base::log(std::string("device.json: ignoring \"") + key + "\": not a positive number");
  }
}

void readText(const base::Json& j, const char* key, std::string& out) {
  auto v = base::valueAt(j, key);
  if (!v) return;
  if (v->is_string()) {
    out = v->get<std::string>();
  } else {
    base::log(std::string("device.json: ignoring \"") + key + "\": not a text");
  }
}

void loadDeviceJson(DeviceFacts& f) {
  const auto file = base::Files::bundleDir() / "device.json";
  std::error_code ec;
  // A missing file is silent. A file that cannot be read, cannot be parsed or is not an object is
  // logged, and every default stays.
  if (!std::filesystem::exists(file, ec)) return;
  auto bytes = base::Files::readFile(file);
  std::string error;
  auto json = bytes ? base::parseJson(*bytes, &error) : std::nullopt;
  if (!json || !json->is_object()) {
    base::log("device.json: " + file.string() + " is not a JSON object; using the default device");
    return;
  }
  readNumber(*json, "screenWidth", f.screenWidth);
  readNumber(*json, "screenHeight", f.screenHeight);
  readText(*json, "systemVersion", f.systemVersion);
  readText(*json, "model", f.model);
  readText(*json, "advertisingIdentifier", f.advertisingIdentifier);
  readText(*json, "wifiName", f.wifiName);
  readText(*json, "wifiBSSID", f.wifiBSSID);
  readText(*json, "macInterface", f.macInterface);
}

void loadAdvertisingId(DeviceFacts& f) {
  const auto file = base::Files::documentsDir() / ".advertising-id";
  std::error_code ec;
  // symlink_status makes a dangling symlink count as present. Its read fails, the empty id is not
  // a UUID, and the link is moved aside.
  if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
    auto bytes = base::Files::readFile(file);
    std::string id = bytes ? trimmed(*bytes) : std::string();
    // A lower-case UUID in the file is accepted and upper-cased in the facts; the file itself is
    // left as it is.
    for (auto& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (isUpperUuid(id)) {
      f.advertisingIdentifier = id;
      return;
    }
    // Whole seconds from base::now(), so the suffix reads "corrupt-<seconds>".
    const auto stamp = std::to_string(static_cast<long long>(std::floor(base::now())));
    auto aside = base::Files::moveAside(file, "corrupt-" + stamp);
    base::log("Advertising identifier file " + file.string() + " is not a UUID; " +
              (aside ? "moved aside to " + aside->string() : std::string("could not move it aside")) +
              "; making a new identifier");
  }
  // Keep an identifier that device.json gave, if it is one; otherwise make one.
  std::string id = f.advertisingIdentifier;
  for (auto& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // When neither the file nor device.json holds a valid UUID, a random one is made. The newline
  // written after it is removed again by trimmed() on the next read. A failed write is only
  // logged, so the next load makes a different identifier.
  if (!isUpperUuid(id)) id = randomUuid();
  f.advertisingIdentifier = id;
  if (!base::Files::writeFileAtomic(file, id + "\n"))
    base::log("Cannot save the advertising identifier to " + file.string());
}

}  // namespace

DeviceFacts& Device::facts() {
  static DeviceFacts facts;
  return facts;
}

// Every stage fills a local copy, and facts() changes in one assignment; anything tests set on
// facts() earlier is replaced.
void Device::load() {
  DeviceFacts f;
  loadDeviceJson(f);
  loadAdvertisingId(f);
  facts() = f;
}

// Parsing stops at the second dot or at any other character: "  6.1.3" gives "6.1", which is 6.1;
// "-7" gives -7; "beta" gives "", which is 0.
double Device::systemVersionNumber() {
  // The leading decimal number: optional spaces and sign, digits, one dot, digits.
  const std::string& s = facts().systemVersion;
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  std::string number;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) number += s[i++];
  if (i < s.size() && s[i] == '.') {
    number += s[i++];
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) number += s[i++];
  }
  return std::strtod(number.c_str(), nullptr);  // 0 when there are no digits
}

}  // namespace device

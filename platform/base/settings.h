#pragma once

#include <optional>
#include <string>

namespace base {

// Settings of the installation, read from "<bundle>/settings.json" (a flat JSON
// object of texts). Each key can be overridden by an environment variable named
// "TUOBI_" + the key in upper case ("serviceBaseUrl" -> TUOBI_SERVICEBASEURL).
//
// Keys used by the client:
//   serviceBaseUrl   base URL of the service's server, ending without "/"
//   productSite      address of the product web site (promotion link)
//   signKey          the signing constant (20 upper-case hexadecimal characters); never logged
//   dianruAppKey, wechatAppId, qumiAppId, qumiSecret, weiboAppKey, ...  outside clients' identifiers
//   requestTimeout   total time-out of a request in seconds (default 60)
//   maxAnswerBytes   largest answer or download kept, after decompression (default 64 MiB)
class Settings {
 public:
  static std::optional<std::string> get(const std::string& key);
  static std::string get(const std::string& key, const std::string& fallback);
  // Overrides for tests and the driver; cleared by reset().
  static void set(const std::string& key, const std::string& value);
  // Forgets the cached file and every override.
  static void reset();
};

}  // namespace base

/*
 * Tests base::Settings lookups, which take a value from three layers: a value set in code beats
 * the TUOBI_ environment variable, which beats the bundle's settings.json. A file that is
 * malformed, or that is hostile through overflowing numbers, deep nesting or bytes after a NUL,
 * gives no values at all and logs a reason. The log never shows the secret the file holds. Values
 * passed to set are never logged either.
 */
#include <cstdlib>
#include <string>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "tests/support/test_env.h"

namespace {

class SettingsTest : public testsupport::ManualClockTest {
 protected:
  void TearDown() override {
    ::unsetenv("TUOBI_SERVICEBASEURL");
    ManualClockTest::TearDown();
  }
  void writeSettings(const std::string& text) {
    ASSERT_TRUE(base::Files::writeFileAtomic(base::Files::bundleDir() / "settings.json", text));
    // reset drops values set in code, so lookups after it see the newly written file.
    base::Settings::reset();
  }
};

TEST_F(SettingsTest, OverrideBeatsEnvironmentBeatsFile) {
  writeSettings(R"({"serviceBaseUrl": "http://file", "requestTimeout": 30, "productSite": "http://site"})");
  EXPECT_EQ(base::Settings::get("serviceBaseUrl"), "http://file");
  // A number in the file comes back as its text.
  EXPECT_EQ(base::Settings::get("requestTimeout"), "30");
  ::setenv("TUOBI_SERVICEBASEURL", "http://env", 1);
  EXPECT_EQ(base::Settings::get("serviceBaseUrl"), "http://env");
  base::Settings::set("serviceBaseUrl", "http://set");
  EXPECT_EQ(base::Settings::get("serviceBaseUrl"), "http://set");
  EXPECT_EQ(base::Settings::get("missing", "fallback"), "fallback");
  // reset drops the value set in code but not the environment variable; values from the file still
  // show through.
  base::Settings::reset();
  EXPECT_EQ(base::Settings::get("serviceBaseUrl"), "http://env");
  EXPECT_EQ(base::Settings::get("productSite"), "http://site");
}

TEST_F(SettingsTest, MalformedFileIsLoggedAndEmptyWithoutShowingValues) {
  // These are an unterminated object, a top-level array, and a key whose value is an array instead
  // of a string.
  for (const std::string text : {"{\"signKey\": \"5AB4E59B165C9E34F881\"", "[\"5AB4E59B165C9E34F881\"]",
                                 "{\"signKey\": [\"5AB4E59B165C9E34F881\"]}"}) {
    writeSettings(text);
    base::LogCapture log;
    EXPECT_FALSE(base::Settings::get("signKey"));
    EXPECT_FALSE(log.lines().empty());
    EXPECT_FALSE(log.contains("5AB4E59B165C9E34F881"));
  }
}

TEST_F(SettingsTest, HostileFilesAreRefusedWithoutACrash) {
  const std::string secret = "\"5AB4E59B165C9E34F881\"";
  // Each file holds a readable signKey, yet the whole file is refused, never partly read.
  const std::string cases[] = {
      "{\"signKey\": " + secret + ", \"requestTimeout\": 1e400}",
      "{\"signKey\": " + secret + ", \"requestTimeout\": -1e+9999}",
      "{\"signKey\": " + secret + ", \"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
      "{\"signKey\": " + secret + "}" + std::string(1, '\0') + "{\"signKey\": \"other\"}",
  };
  for (const auto& text : cases) {
    writeSettings(text);
    base::LogCapture log;
    EXPECT_FALSE(base::Settings::get("signKey"));
    EXPECT_TRUE(log.contains("settings.json is not"));
    EXPECT_FALSE(log.contains("5AB4E59B165C9E34F881"));
  }
}

TEST_F(SettingsTest, SetValuesAreNeverLogged) {
  base::LogCapture log;
  // The value is stored and returned, but it appears in no log line.
  base::Settings::set("signKey", "5AB4E59B165C9E34F881");
  EXPECT_EQ(base::Settings::get("signKey"), "5AB4E59B165C9E34F881");
  EXPECT_FALSE(log.contains("5AB4E59B165C9E34F881"));
}

}  // namespace

/*
 * Tests device::Device, which load() fills with screen, system and model values and an advertising
 * identifier kept in a hidden file under the data folder's Documents. Defaults apply unless
 * device.json in the bundle folder overrides them field by field; a field of the wrong type is
 * logged and skipped, and a file that does not parse leaves every default. A stored identifier is
 * upper-cased and reused, while one that does not match is moved aside with a ".corrupt-" suffix
 * and replaced.
 */
#include <regex>
#include <string>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/device/device.h"
#include "tests/support/test_env.h"

namespace {

class DeviceTest : public testsupport::ManualClockTest {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    base::Files::setDataRoot(dir_.path());
  }
  std::filesystem::path idFile() const { return dir_.path() / "Documents" / ".advertising-id"; }
  testsupport::TempDir dir_;
};

TEST_F(DeviceTest, DefaultsAndAnIdentifierKeptPerDataFolder) {
  device::Device::load();
  const auto& f = device::Device::facts();
  EXPECT_EQ(f.screenWidth, 320);
  EXPECT_EQ(f.screenHeight, 568);
  EXPECT_EQ(f.systemVersion, "7.1");
  EXPECT_EQ(f.model, "iPhone");
  // A version 4 UUID in upper-case hex: the fixed 4 and the 8 to B digit mark the version and the
  // variant.
  EXPECT_TRUE(std::regex_match(f.advertisingIdentifier,
                               std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")));
  const std::string first = f.advertisingIdentifier;
  device::Device::load();
  EXPECT_EQ(device::Device::facts().advertisingIdentifier, first);
  testsupport::TempDir other;
  base::Files::setDataRoot(other.path());
  device::Device::load();
  // A new data folder has no stored identifier, so load makes a new one.
  EXPECT_NE(device::Device::facts().advertisingIdentifier, first);
}

TEST_F(DeviceTest, DeviceJsonOverridesAndBadFieldsAreSkipped) {
  ASSERT_TRUE(base::Files::writeFileAtomic(
      base::Files::bundleDir() / "device.json",
      R"({"systemVersion": "6.1.3", "model": 5, "screenHeight": 480, "wifiName": "lab", "wifiBSSID": "a:b"})"));
  base::LogCapture log;
  device::Device::load();
  const auto& f = device::Device::facts();
  EXPECT_EQ(f.systemVersion, "6.1.3");
  // model was a number, so the default stays and the log names the field.
  EXPECT_EQ(f.model, "iPhone");
  EXPECT_TRUE(log.contains("model"));
  EXPECT_EQ(f.screenHeight, 480);
  EXPECT_EQ(f.wifiName, "lab");
  // The version reads as its leading decimal number, so "6.1.3" gives 6.1.
  EXPECT_DOUBLE_EQ(device::Device::systemVersionNumber(), 6.1);

  ASSERT_TRUE(base::Files::writeFileAtomic(base::Files::bundleDir() / "device.json", "{broken"));
  device::Device::load();
  // A broken device.json gives the defaults again rather than the values from the earlier load.
  EXPECT_EQ(device::Device::facts().systemVersion, "7.1");
}

TEST_F(DeviceTest, StoredIdentifierWinsAndAJunkOneIsReplacedButKept) {
  ASSERT_TRUE(base::Files::writeFileAtomic(idFile(), "0a1b2c3d-0000-4000-8000-00000000abcd\n"));
  device::Device::load();
  EXPECT_EQ(device::Device::facts().advertisingIdentifier, "0A1B2C3D-0000-4000-8000-00000000ABCD");

  ASSERT_TRUE(base::Files::writeFileAtomic(idFile(), "junk"));
  device::Device::load();
  const auto id = device::Device::facts().advertisingIdentifier;
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(base::Files::readFile(idFile().string() + ".corrupt-1700000000"), "junk");
  // The new identifier is saved with a trailing newline, the same form as the stored one read
  // above.
  EXPECT_EQ(base::Files::readFile(idFile()), id + "\n");
}

TEST_F(DeviceTest, SystemVersionReadsAsItsLeadingDecimalNumber) {
  const struct {
    const char* text;
    double number;
  } cases[] = {{"7.1", 7.1}, {"6.1.3", 6.1}, {"7", 7.0}, {"10.0.2", 10.0}, {" 8.4beta", 8.4}, {"beta", 0.0}, {"", 0.0}};
  for (const auto& c : cases) {
    // facts() is writable, so each case sets the text directly without calling load().
    device::Device::facts().systemVersion = c.text;
    EXPECT_DOUBLE_EQ(device::Device::systemVersionNumber(), c.number) << c.text;
  }
}

}  // namespace

#pragma once

#include <optional>
#include <string>

namespace device {

// Facts about the device the client runs on. Values come from the stand-in's
// state, which tests, the driver or "<bundle>/device.json" set.
struct DeviceFacts {
  double screenWidth = 320;
  double screenHeight = 568;
  std::string systemVersion = "7.1";
  std::string model = "iPhone";
  std::string advertisingIdentifier;  // 36-char upper-case UUID; made once per data folder and kept
  std::string wifiName;               // SSID, empty when not on Wi-Fi
  std::string wifiBSSID;              // access point address, empty when not on Wi-Fi
  std::string macInterface = "en0";   // the interface whose hardware address GetMacAddress reads
};

class Device {
 public:
  static DeviceFacts& facts();
  // Reloads the facts for the current data folder: defaults, then "<bundle>/device.json",
  // then the advertising identifier kept in "<documents>/.advertising-id" (made when missing).
  static void load();
  // System version read as a number ("7.1" -> 7.1, "6.1.3" -> 6.1).
  static double systemVersionNumber();
};

}  // namespace device

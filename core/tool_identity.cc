/*
 * Reads the device's identity values and turns numbers into the texts that requests carry.
 * GetUnique picks between the advertising identifier and the hardware address by system version.
 * GetMacAddress walks the interface list for the named link-layer entry, and the Wi-Fi getters log
 * what they return. The IP and hex helpers use unsigned 64-bit arithmetic, so large values wrap.
 */
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/tool.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/device/device.h"

namespace {

// Flushes at once so the line is written even if the process stops soon after.
void printFailure(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

}  // namespace

std::string Tool::GetUnique() {
  if (device::Device::systemVersionNumber() >= 7.0) return GetIDFA();
  if (auto mac = GetMacAddress()) return *mac;
  // Before 7.0 without a readable Wi-Fi address every request still needs an identifier: the
  // advertising identifier is stable for the installation, so the service keeps one user.
  return GetIDFA();
}

std::string Tool::GetIDFA() { return device::Device::facts().advertisingIdentifier; }

std::optional<std::string> Tool::GetMacAddress() {
  const std::string name = device::Device::facts().macInterface;
  // Rejects a name that is empty, too long for an interface name, or unknown to the system, before
  // the list is read.
  if (name.empty() || name.size() >= IFNAMSIZ || if_nametoindex(name.c_str()) == 0) {
    printFailure("Error: if_nametoindex error");
    return std::nullopt;
  }
  struct ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    printFailure(errno == ENOMEM ? "Could not allocate memory. error!" : "Error: sysctl, take 1");
    return std::nullopt;
  }
  std::optional<std::string> answer;
  for (auto* it = list; it != nullptr; it = it->ifa_next) {
    // Only link-layer entries of the named interface with a six-byte address qualify; the first
    // match ends the walk.
    if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_PACKET || it->ifa_name == nullptr) continue;
    if (name != it->ifa_name) continue;
    sockaddr_ll link;
    std::memcpy(&link, it->ifa_addr, sizeof link);
    if (link.sll_halen != 6) continue;
    // Seventeen characters plus the terminator, as in "0A:1B:2C:3D:4E:5F".
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", link.sll_addr[0], link.sll_addr[1],
                  link.sll_addr[2], link.sll_addr[3], link.sll_addr[4], link.sll_addr[5]);
    answer = std::string(text);
    break;
  }
  // Freed on every path once getifaddrs has succeeded, whether or not a match was found.
  freeifaddrs(list);
  if (!answer) printFailure("Error: sysctl, take 2");
  return answer;
}

std::string Tool::getWifiName() {
  std::string name = device::Device::facts().wifiName;
  base::logf("wifiName:%@", name);
  return name;
}

std::string Tool::getWifiMacAddress() {
  std::string bssid = device::Device::facts().wifiBSSID;
  base::logf("wifiMacAddress:%@", bssid);
  return bssid;
}

std::string Tool::GetTimeStampStr() {
  const double t = std::trunc(base::now());
  return std::to_string(static_cast<long>(t));
}

std::int64_t Tool::GetLongValueByIPString(std::string_view ip) {
  // Parts are not limited to 0..255; the sum is taken modulo 2^64 (as the phone's 64-bit
  // arithmetic wraps) so that huge parts cannot overflow.
  std::uint64_t parts[4] = {0, 0, 0, 0};
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t dot = ip.find('.', start);
    const std::string_view part =
        ip.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    parts[i] = static_cast<std::uint64_t>(base::readInteger(part));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  const std::uint64_t sum = (parts[0] << 24) + (parts[1] << 16) + (parts[2] << 8) + parts[3];
  return static_cast<std::int64_t>(sum);
}

std::string Tool::ToHex(std::int64_t value) {
  static const char kHex[] = "0123456789abcdef";
  std::uint64_t v = static_cast<std::uint64_t>(value);
  std::string out;
  // Builds from the lowest digit: 255 gives "ff" (an f, then 15 ends it), and 0 gives "0".
  for (int digits = 0; digits < 9; ++digits) {
    out.insert(out.begin(), kHex[v % 16]);
    const bool last = v <= 15;
    v /= 16;
    if (last) break;
  }
  return out;
}

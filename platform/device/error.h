#pragma once

#include <string>

namespace device {

// An error reported by a device stand-in (location, geocoder, audio).
struct Error {
  std::string domain;
  int code = 0;
  std::string description;
};

}  // namespace device

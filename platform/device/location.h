#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/json.h"
#include "platform/device/error.h"

namespace device {

inline constexpr const char* kCLErrorDomain = "kCLErrorDomain";
inline constexpr int kCLErrorLocationUnknown = 0;
inline constexpr int kCLErrorDenied = 1;
inline constexpr int kCLErrorGeocodeFoundNoResult = 8;

struct Location {
  double latitude = 0;
  double longitude = 0;
  double horizontalAccuracy = 5;
  double timestamp = 0;  // seconds since 1970
};

enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

class LocationManager;

class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  virtual void didUpdateLocations(LocationManager& manager, const std::vector<Location>& locations) = 0;
  virtual void didFailWithError(LocationManager& manager, const Error& error) = 0;
};

// The location service stand-in. The device's position, an error to report and the
// authorisation are process-wide state that tests and the driver set; managers that are
// updating hear about them on the main loop.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
 public:
  static std::shared_ptr<LocationManager> make();
  ~LocationManager();

  std::weak_ptr<LocationManagerDelegate> delegate;
  double desiredAccuracy = -1;  // metres; -1 is "best"
  double distanceFilter = -1;   // metres; -1 is "none"

  // Starts updates: the current position (or the pending error, or a refusal when location
  // use is denied) reaches the delegate on the main loop.
  void startUpdatingLocation();
  void stopUpdatingLocation();
  bool isUpdating() const { return updating_; }
  int startCount() const { return starts_; }

  static AuthorizationStatus authorizationStatus();
  static bool locationServicesEnabled();

  // --- the device (tests and the driver) ---
  static void setAuthorizationStatus(AuthorizationStatus status);
  static void setLocationServicesEnabled(bool enabled);
  // Moves the device; updating managers get the new location.
  static void setCurrentLocation(const Location& location);
  static std::optional<Location> currentLocation();
  // Makes updating managers (and the next start) fail with `error` instead.
  static void setNextError(std::optional<Error> error);
  static void reset();

 private:
  LocationManager() = default;
  void deliver();
  bool updating_ = false;
  int starts_ = 0;
};

struct Placemark {
  std::optional<std::string> name;
  std::optional<std::string> country;
  std::optional<std::string> administrativeArea;  // province
  std::optional<std::string> locality;            // city
  std::optional<std::string> subLocality;
  base::Json addressDictionary = base::Json::object();
};

using GeocodeCompletion =
    std::function<void(const std::vector<Placemark>& placemarks, const std::optional<Error>& error)>;

// Reverse geocoder stand-in: each request takes the next queued answer (placemarks or an
// error); with nothing queued it answers no result. The completion runs on the main loop.
class Geocoder {
 public:
  void reverseGeocodeLocation(const Location& location, GeocodeCompletion completion);

  // --- tests and the driver ---
  static void queuePlacemarks(std::vector<Placemark> placemarks);
  static void queueError(Error error);
  static const std::vector<Location>& requests();  // every location asked about, in order
  static void reset();
};

}  // namespace device

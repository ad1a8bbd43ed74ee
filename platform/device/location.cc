/*
 * Holds the location and geocoder state process-wide in function-local statics that tests and the
 * driver set. Updating managers are registered weakly. Each start and each change of location or
 * error posts a delivery to the main loop, and that delivery reads the state only when it runs.
 * The geocoder answers requests from a first-in, first-out queue.
 */
#include "platform/device/location.h"

#include <algorithm>
#include <variant>

#include "platform/base/run_loop.h"

namespace device {

namespace {

// updating holds weak pointers, so being registered never keeps a manager alive.
struct LocationState {
  AuthorizationStatus authorization = AuthorizationStatus::Authorized;
  bool servicesEnabled = true;
  std::optional<Location> current;
  std::optional<Error> error;
  std::vector<std::weak_ptr<LocationManager>> updating;
};

LocationState& locationState() {
  static LocationState s;
  return s;
}

using GeocodeAnswer = std::variant<std::vector<Placemark>, Error>;

struct GeocoderState {
  std::deque<GeocodeAnswer> answers;
  std::vector<Location> requests;
};

GeocoderState& geocoderState() {
  static GeocoderState s;
  return s;
}

// Also prunes expired entries. In the destructor this manager's own entry has already expired, so
// it goes through the !p branch.
void forgetManager(const LocationManager* m) {
  std::erase_if(locationState().updating, [m](const std::weak_ptr<LocationManager>& w) {
    auto p = w.lock();
    return !p || p.get() == m;
  });
}

}  // namespace

std::shared_ptr<LocationManager> LocationManager::make() {
  return std::shared_ptr<LocationManager>(new LocationManager());
}

LocationManager::~LocationManager() { forgetManager(this); }

// starts_ counts every call. Registration happens only on the first start, but every call posts a
// delivery.
void LocationManager::startUpdatingLocation() {
  ++starts_;
  if (!updating_) {
    updating_ = true;
    locationState().updating.push_back(weak_from_this());
  }
  deliver();
}

void LocationManager::stopUpdatingLocation() {
  updating_ = false;
  forgetManager(this);
}

void LocationManager::deliver() {
  std::weak_ptr<LocationManager> weak = weak_from_this();
  base::post([weak] {
    auto self = weak.lock();
    // A manager that stopped, or was destroyed, between the post and the run gets nothing.
    if (!self || !self->updating_) return;
    auto d = self->delegate.lock();
    if (!d) return;
    const auto& s = locationState();
    // Checks run in this order: disabled services or a refusal first, then the stored error, then
    // the location; with none of these, nothing is delivered. NotDetermined counts as allowed. The
    // error is not cleared after it is reported, so it is reported again until
    // setNextError(nullopt).
    if (!s.servicesEnabled || s.authorization == AuthorizationStatus::Denied ||
        s.authorization == AuthorizationStatus::Restricted) {
      d->didFailWithError(*self, Error{kCLErrorDomain, kCLErrorDenied, "location use is not allowed"});
    } else if (s.error) {
      // The error and the location are copied first, so a delegate that changes or resets the
      // state does not touch what it is reading.
      const Error e = *s.error;
      d->didFailWithError(*self, e);
    } else if (s.current) {
      const std::vector<Location> locations{*s.current};
      d->didUpdateLocations(*self, locations);
    }
  });
}

AuthorizationStatus LocationManager::authorizationStatus() { return locationState().authorization; }
bool LocationManager::locationServicesEnabled() { return locationState().servicesEnabled; }
void LocationManager::setAuthorizationStatus(AuthorizationStatus status) { locationState().authorization = status; }
void LocationManager::setLocationServicesEnabled(bool enabled) { locationState().servicesEnabled = enabled; }

void LocationManager::setCurrentLocation(const Location& location) {
  auto& s = locationState();
  s.current = location;
  auto managers = s.updating;
  for (const auto& w : managers)
    if (auto m = w.lock()) m->deliver();
}

std::optional<Location> LocationManager::currentLocation() { return locationState().current; }

void LocationManager::setNextError(std::optional<Error> error) {
  auto& s = locationState();
  s.error = std::move(error);
  // Clearing the error notifies nobody; only setting one does.
  if (!s.error) return;
  auto managers = s.updating;
  for (const auto& w : managers)
    if (auto m = w.lock()) m->deliver();
}

// Empties the registration list, but managers keep their updating_ flag.
void LocationManager::reset() { locationState() = LocationState{}; }

void Geocoder::reverseGeocodeLocation(const Location& location, GeocodeCompletion completion) {
  auto& s = geocoderState();
  s.requests.push_back(location);
  // The answer is taken when the request is made, so queued answers match requests in order. With
  // nothing queued the answer is a no-result error. An empty completion is skipped when the task
  // runs.
  GeocodeAnswer answer = Error{kCLErrorDomain, kCLErrorGeocodeFoundNoResult, "no result"};
  if (!s.answers.empty()) {
    answer = std::move(s.answers.front());
    s.answers.pop_front();
  }
  base::post([answer = std::move(answer), completion = std::move(completion)] {
    if (!completion) return;
    if (const auto* placemarks = std::get_if<std::vector<Placemark>>(&answer)) {
      completion(*placemarks, std::nullopt);
    } else {
      completion({}, std::get<Error>(answer));
    }
  });
}

void Geocoder::queuePlacemarks(std::vector<Placemark> placemarks) {
  geocoderState().answers.emplace_back(std::move(placemarks));
}

void Geocoder::queueError(Error error) { geocoderState().answers.emplace_back(std::move(error)); }

const std::vector<Location>& Geocoder::requests() { return geocoderState().requests; }

void Geocoder::reset() { geocoderState() = GeocoderState{}; }

}  // namespace device

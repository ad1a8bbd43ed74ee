/*
 * Tests the simulated location services. Static setters on LocationManager set the position, the
 * next error and the authorization status, and a manager that is updating reports them to its
 * delegate on later loop turns. The Geocoder answers each reverse-geocode request from a queue of
 * placemarks and errors filled beforehand, also on the loop. The setters are static, so the
 * fixture resets both classes before and after each test.
 */
#include <string>
#include <vector>

#include "platform/device/location.h"
#include "tests/support/test_env.h"

namespace {

using namespace device;

// Records each delivery so that tests can check order and count.
struct RecordingDelegate : LocationManagerDelegate {
  void didUpdateLocations(LocationManager&, const std::vector<Location>& l) override { updates.push_back(l); }
  void didFailWithError(LocationManager&, const Error& e) override { errors.push_back(e.code); }
  std::vector<std::vector<Location>> updates;
  std::vector<int> errors;
};

class LocationTest : public testsupport::ManualClockTest {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    LocationManager::reset();
    Geocoder::reset();
  }
  void TearDown() override {
    LocationManager::reset();
    Geocoder::reset();
    ManualClockTest::TearDown();
  }
};

TEST_F(LocationTest, UpdatesErrorsAndRefusalReachTheDelegateOnlyWhileUpdating) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto manager = LocationManager::make();
  manager->delegate = delegate;
  manager->startUpdatingLocation();  // no position yet: nothing
  loop().runUntilIdle();
  LocationManager::setCurrentLocation({30.5, 114.3});
  // Setting the position reports nothing until the loop runs.
  EXPECT_TRUE(delegate->updates.empty());
  loop().runUntilIdle();
  ASSERT_EQ(delegate->updates.size(), 1u);
  EXPECT_EQ(delegate->updates[0][0].latitude, 30.5);

  LocationManager::setNextError(Error{kCLErrorDomain, kCLErrorLocationUnknown, "x"});
  loop().runUntilIdle();
  EXPECT_EQ(delegate->errors, (std::vector<int>{kCLErrorLocationUnknown}));

  manager->stopUpdatingLocation();
  LocationManager::setNextError(std::nullopt);
  LocationManager::setCurrentLocation({1, 2});
  loop().runUntilIdle();
  // After the stop, neither the cleared error nor the new position reaches the delegate.
  EXPECT_EQ(delegate->updates.size(), 1u);

  // With access denied, starting again reports kCLErrorDenied instead of a position; startCount
  // counts both starts.
  LocationManager::setAuthorizationStatus(AuthorizationStatus::Denied);
  manager->startUpdatingLocation();
  loop().runUntilIdle();
  EXPECT_EQ(delegate->errors, (std::vector<int>{kCLErrorLocationUnknown, kCLErrorDenied}));
  EXPECT_EQ(manager->startCount(), 2);
}

TEST_F(LocationTest, AManagerDestroyedBeforeDeliveryIsSkipped) {
  auto delegate = std::make_shared<RecordingDelegate>();
  LocationManager::setCurrentLocation({1, 2});
  auto manager = LocationManager::make();
  manager->delegate = delegate;
  manager->startUpdatingLocation();
  // The manager is gone before the loop delivers, so the delegate must hear nothing.
  manager.reset();
  loop().runUntilIdle();
  EXPECT_TRUE(delegate->updates.empty());
}

TEST_F(LocationTest, GeocoderAnswersQueuedResultsInOrderOnTheLoop) {
  Placemark p;
  p.administrativeArea = "湖北省";
  p.locality = "武汉市";
  p.addressDictionary = {{"State", "湖北省"}, {"City", "武汉市"}};
  Geocoder::queuePlacemarks({p});
  Geocoder::queueError(Error{kCLErrorDomain, 2, "network"});
  Geocoder geocoder;
  std::vector<std::string> answers;
  auto record = [&](const std::vector<Placemark>& marks, const std::optional<Error>& error) {
    answers.push_back(error ? "error " + std::to_string(error->code) : *marks.at(0).locality);
  };
  geocoder.reverseGeocodeLocation({30.5, 114.3}, record);
  geocoder.reverseGeocodeLocation({1, 1}, record);
  geocoder.reverseGeocodeLocation({2, 2}, record);  // nothing queued: no result
  EXPECT_TRUE(answers.empty());
  loop().runUntilIdle();
  // The third request, with nothing queued, still gets an answer: an error with code 8.
  EXPECT_EQ(answers, (std::vector<std::string>{"武汉市", "error 2", "error 8"}));
  // requests() keeps all three calls, including the one with nothing queued.
  EXPECT_EQ(Geocoder::requests().size(), 3u);
}

}  // namespace

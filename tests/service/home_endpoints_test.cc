// The banner list and version check of the service stand-in.

#include <string>

#include <gtest/gtest.h>

#include "service/service.h"

namespace {

using service::HttpRequest;
using service::Service;

// One known user, a banner with a relative image and page link, a banner with an absolute image
// and no link, and the version to report.
base::Json fixture() {
  return base::Json::parse(R"({
    "users": [{"uid": "100001", "deviceId": "DEV"}],
    "banners": [{"id": 1, "img": "dl/banner1.png", "title": "A", "pageLink": "help.action"},
                {"id": 2, "img": "http://cdn.test/b.png", "title": "B"}],
    "version": {"version": "1.3", "dlurl": "http://dl.test/app"}
  })");
}

// A signed POST of `fields` (name, value pairs) whose sign covers `signed` values + tstamp.
HttpRequest post(Service& s, const std::string& endpoint, std::vector<std::pair<std::string, std::string>> fields,
                 const std::vector<std::string>& signedValues) {
  // tstamp is fixed and is added both to the signed values, as the last one, and to the fields.
  // Callers therefore list only the other signed values. The sign field goes in after tstamp, and
  // values are joined unencoded.
  std::vector<std::string> values = signedValues;
  values.push_back("1700000000");
  fields.emplace_back("tstamp", "1700000000");
  fields.emplace_back("sign", s.signValues(values));
  HttpRequest r;
  r.path = "/" + endpoint;
  r.contentType = "application/x-www-form-urlencoded; charset=utf-8";
  for (const auto& [k, v] : fields) r.body += (r.body.empty() ? "" : "&") + k + "=" + v;
  return r;
}

// Relative banner paths get the base URL put in front, so dl/banner1.png becomes the base URL
// followed by dl/banner1.png. An absolute image passes through unchanged.
TEST(HomeEndpoints, BannerListAndVersion) {
  Service s(fixture());
  s.setBaseUrl("http://127.0.0.1:8080/");
  auto list = base::Json::parse(
      s.handle(post(s, "adlist.action", {{"uid", "0"}, {"deviceId", "DEV"}, {"platType", "2"}}, {"0", "DEV"})).body);
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["img"], "http://127.0.0.1:8080/dl/banner1.png");
  EXPECT_EQ(list[0]["pageLink"], "http://127.0.0.1:8080/help.action");
  EXPECT_EQ(list[1]["img"], "http://cdn.test/b.png");
  EXPECT_TRUE(s.requests().back().signChecked && s.requests().back().signValid);

  // The checkversion sign covers uid, deviceId and platType; the client's version field is sent
  // unsigned.
  auto version =
      base::Json::parse(s.handle(post(s, "checkversion.action",
                                      {{"uid", "100001"}, {"deviceId", "DEV"}, {"platType", "2"}, {"version", "1.211"}},
                                      {"100001", "DEV", "2"}))
                            .body);
  EXPECT_EQ(version["errMsg"], "");
  EXPECT_EQ(version["version"], "1.3");
  EXPECT_EQ(version["dlurl"], "http://dl.test/app");
  EXPECT_TRUE(s.requests().back().signValid);

  // A validly signed request from an unknown uid gets a non-empty errMsg instead of version data.
  auto unknown =
      base::Json::parse(s.handle(post(s, "checkversion.action", {{"uid", "9"}, {"deviceId", "DEV"}, {"platType", "2"}},
                                      {"9", "DEV", "2"}))
                            .body);
  EXPECT_FALSE(unknown["errMsg"].get<std::string>().empty());
  // A wrong sign is refused.
  auto bad = post(s, "adlist.action", {{"uid", "0"}, {"deviceId", "DEV"}}, {"1", "DEV"});
  // The sign was computed over uid 1 while the field says 0, so the digests differ.
  EXPECT_EQ(base::Json::parse(s.handle(bad).body)["errMsg"], "签名错误");
}

// validateFixture returns an empty string for a good fixture and a message for each wrong shape:
// banners not a list, a non-object banner, a non-text image, version not an object, or a non-text
// dlurl.
TEST(HomeEndpoints, FixtureShapeIsChecked) {
  const char* bad[] = {R"({"banners": {}})", R"({"banners": [1]})", R"({"banners": [{"img": 3}]})",
                       R"({"version": "1.3"})", R"({"version": {"dlurl": 5}})"};
  for (const char* text : bad) EXPECT_FALSE(service::validateFixture(base::Json::parse(text)).empty()) << text;
  EXPECT_EQ(service::validateFixture(fixture()), "");
}

}  // namespace

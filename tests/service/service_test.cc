/*
 * Checks the Service core directly by handing it HttpRequest values built with the client's own
 * form encoder, then reading the Answer and the request log. md5Hex and decodeForm are also tested
 * on their own. A parameterized suite pins, for each signed endpoint, which fields feed the sign
 * and in what order. Other tests cover an unsigned endpoint, where the sign key comes from, user
 * lookup and allocation in openapp, routing errors, fixture loading errors and the refusal of
 * paths that leave the static folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/net/http_client.h"
#include "service/service.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// The key a default-built Service signs with: the sign is md5Hex of the signed values followed by
// this key.
constexpr const char* kKey = "5A3C9E1F7B2D4086AC1E";

// Encodes fields with the client's encoder under the form content type and leaves the method at
// its default.
service::HttpRequest post(const std::string& endpoint, const net::Fields& fields) {
  service::HttpRequest r;
  r.path = "/" + endpoint;
  r.contentType = net::kFormContentType;
  r.body = net::encodeForm(fields);
  return r;
}

// Digests are lowercase hex, including the one for the empty string. The UTF-8 literal and its
// escaped bytes hash alike, so hashing works on bytes.
TEST(Md5Test, LowerCaseHex) {
  EXPECT_EQ(service::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(service::md5Hex("拓币"), service::md5Hex("\xE6\x8B\x93\xE5\xB8\x81"));
  EXPECT_EQ(service::md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
}

// Reserved characters, spaces, non-ASCII text and a bare % all survive a round trip, and fields
// come back sorted by name. A bare name without = keeps no value, while e= keeps an empty one.
TEST(DecodeFormTest, RoundTripsTheClientEncoding) {
  const net::Fields fields = {{"b", "a&b=c+d e 北京 %"}, {"a[0].x", "1"}, {"bare", std::nullopt}, {"e", ""}};
  const net::Fields decoded = service::decodeForm(net::encodeForm(fields));
  ASSERT_EQ(decoded.size(), 4u);
  EXPECT_EQ(decoded[0].name, "a[0].x");
  EXPECT_EQ(decoded[1].name, "b");
  EXPECT_EQ(decoded[1].value, "a&b=c+d e 北京 %");
  EXPECT_EQ(decoded[2].name, "bare");
  EXPECT_FALSE(decoded[2].value.has_value());
  EXPECT_EQ(decoded[3].value, "");
  // Broken escapes stay as they came.
  EXPECT_EQ(service::decodeForm("v=%zz%4")[0].value, "%zz%4");
}

// Each signed endpoint with its field order: the sign must be the digest of
// exactly these values, tstamp and the key.
struct SignCase {
  // Shown in test output through PrintTo.
  const char* label;
  const char* endpoint;
  net::Fields fields;  // without sign
  // The signed values joined in order, without the key; empty values add nothing.
  std::string concatenation;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SignCase& c, std::ostream* os) { *os << c.label; }

class SignCheckTest : public ::testing::TestWithParam<SignCase> {};

// Each case checks expectedSign against the digest of the concatenation plus the key, then posts
// four variants. Only the exact lowercase digest passes. The upper-cased digest, a digest made
// with another key and a missing sign all get status 200 with a body holding only the sign-error
// errMsg.
TEST_P(SignCheckTest, GoodWrongAndMissing) {
  const SignCase& c = GetParam();
  service::Service s;
  const std::string good = service::md5Hex(c.concatenation + kKey);
  EXPECT_EQ(s.expectedSign(c.endpoint, c.fields), good);

  struct Variant {
    const char* what;
    std::optional<std::string> sign;
    bool valid;
  };
  const Variant variants[] = {{"good", good, true},
                              {"upper case",
                               [&] {
                                 std::string u = good;
                                 for (auto& ch : u) ch = static_cast<char>(std::toupper(ch));
                                 return u;
                               }(),
                               false},
                              {"other key", service::md5Hex(c.concatenation + "0000000000000000000A"), false},
                              {"missing", std::nullopt, false}};
  for (const auto& v : variants) {
    net::Fields fields = c.fields;
    if (v.sign) fields.push_back({"sign", *v.sign});
    const service::Answer a = s.handle(post(c.endpoint, fields));
    EXPECT_EQ(s.requests().back().signChecked, true) << v.what;
    EXPECT_EQ(s.requests().back().signValid, v.valid) << v.what;
    const base::Json body = base::Json::parse(a.body);
    EXPECT_EQ(a.status, 200) << v.what;
    if (v.valid) {
      // The fallback x lets a valid reply that has no errMsg pass.
      EXPECT_NE(body.value("errMsg", std::string("x")), "签名错误") << v.what;
    } else {
      EXPECT_EQ(body, (base::Json{{"errMsg", "签名错误"}})) << v.what;
    }
  }
}

// Short form: uid, deviceId, member, channelId, tstamp give ""+DEV+""+0+1700000000 =
// DEV01700000000. The full form adds platType and version after channelId: 100001, DEV, 0, 10000,
// 2, 1.211, 1700000000. province, city and clientId are sent but not signed. Test names are the
// endpoint's first seven letters plus the index, which keeps the two openapp cases apart.
INSTANTIATE_TEST_SUITE_P(
    Endpoints, SignCheckTest,
    ::testing::Values(
        SignCase{"openapp short form",
                 "openapp.action",
                 {{"uid", ""}, {"deviceId", "DEV"}, {"tstamp", "1700000000"}, {"member", ""}, {"channelId", "0"}},
                 "DEV01700000000"},
        SignCase{"openapp full form",
                 "openapp.action",
                 {{"uid", "100001"},
                  {"deviceId", "DEV"},
                  {"tstamp", "1700000000"},
                  {"member", "0"},
                  {"channelId", "10000"},
                  {"province", "%E5%8C%97"},
                  {"platType", "2"},
                  {"version", "1.211"},
                  {"city", ""},
                  {"clientId", "21"}},
                 "100001DEV0100002"
                 "1.2111700000000"},
        SignCase{"checkstatus",
                 "checkstatus.action",
                 {{"uid", "100001"}, {"deviceId", "DEV"}, {"tid", "0"}, {"platType", "2"}, {"tstamp", "1700000000"}},
                 "100001DEV0"
                 "2"
                 "1700000000"}),
    [](const auto& info) { return std::string(info.param.endpoint).substr(0, 7) + std::to_string(info.index); });

// finishtips.action is not sign-checked here, and an unknown uid gets an empty messages array, not
// an error.
TEST(ServiceTest, UnsignedEndpointIsNotChecked) {
  service::Service s(base::Json::parse(R"({"users":[{"uid":"5","tips":["a","b"]}]})"));
  const auto a = s.handle(post("finishtips.action", {{"uid", "5"}, {"platType", "2"}, {"tstamp", "1"}}));
  EXPECT_FALSE(s.requests().back().signChecked);
  EXPECT_EQ(base::Json::parse(a.body)["messages"], base::Json::parse(R"(["a","b"])"));
  const auto none = s.handle(post("finishtips.action", {{"uid", "9"}, {"platType", "2"}, {"tstamp", "1"}}));
  EXPECT_EQ(base::Json::parse(none.body)["messages"], base::Json::array());
}

// The fixture's signKey is used until setSignKey replaces it; the key goes after the values.
TEST(ServiceTest, SignKeyComesFromTheFixtureOrTheSetter) {
  service::Service fromFixture(base::Json{{"signKey", "00000000000000000001"}});
  EXPECT_EQ(fromFixture.signValues({"a"}), service::md5Hex("a00000000000000000001"));
  fromFixture.setSignKey("B");
  EXPECT_EQ(fromFixture.signValues({"a"}), service::md5Hex("aB"));
}

class OpenAppTest : public testsupport::ManualClockTest {
 protected:
  base::Json openApp(const std::string& uid, const std::string& device) {
    const std::string ts = "1700000000";
    const auto a = s_.handle(post("openapp.action", {{"uid", uid},
                                                     {"deviceId", device},
                                                     {"tstamp", ts},
                                                     {"member", ""},
                                                     {"channelId", "0"},
                                                     {"sign", s_.signValues({uid, device, "", "0", ts})}}));
    return base::Json::parse(a.body);
  }
  service::Service s_{base::Json::parse(
      R"({"ip":"1.2.3.4","nextUid":500,"users":[{"uid":"42","deviceId":"OLD","total":10,"exchange":7,"qq":"9"}]})")};
};

// A known uid wins over a different device and returns its stored total, exchange, qq and the
// fixture ip; an empty uid is resolved by device. A new device gets uid 500 with total 0 and keeps
// it on the next call. An unknown uid on a second new device gets 501, so the counter moved on.
TEST_F(OpenAppTest, KnownUserAndNewDevices) {
  const base::Json known = openApp("42", "OTHER");
  EXPECT_EQ(known["uid"], "42");
  EXPECT_EQ(known["total"], 10);
  EXPECT_EQ(known["exchange"], 7);
  EXPECT_EQ(known["qq"], "9");
  EXPECT_EQ(known["ip"], "1.2.3.4");
  EXPECT_EQ(openApp("", "OLD")["uid"], "42");

  const base::Json fresh = openApp("", "NEW");
  EXPECT_EQ(fresh["uid"], "500");
  EXPECT_EQ(fresh["total"], 0);
  EXPECT_EQ(openApp("", "NEW")["uid"], "500") << "the same device keeps its uid";
  EXPECT_EQ(openApp("unknown", "NEWER")["uid"], "501");
}

// A user without statusMessage gets an empty message; an unknown uid gets a non-empty errMsg.
TEST(ServiceTest, CheckStatusAnswersTheFixtureMessage) {
  service::Service s(base::Json::parse(R"({"users":[{"uid":"1","statusMessage":"完成"},{"uid":"2"}]})"));
  auto check = [&](const std::string& uid) {
    const auto a = s.handle(post("checkstatus.action", {{"uid", uid},
                                                        {"deviceId", "D"},
                                                        {"tid", "0"},
                                                        {"platType", "2"},
                                                        {"tstamp", "9"},
                                                        {"sign", s.signValues({uid, "D", "0", "2", "9"})}}));
    return base::Json::parse(a.body);
  };
  EXPECT_EQ(check("1"), (base::Json{{"errMsg", ""}, {"message", "完成"}}));
  EXPECT_EQ(check("2"), (base::Json{{"errMsg", ""}, {"message", ""}}));
  EXPECT_NE(check("3")["errMsg"], "");
}

// An unknown endpoint answers 404 and a GET on a form endpoint answers 405; even the 404 request
// is logged under its endpoint.
TEST(ServiceTest, UnknownEndpointAndMethod) {
  service::Service s;
  EXPECT_EQ(s.handle(post("nosuch.action", {})).status, 404);
  service::HttpRequest get;
  get.method = "GET";
  get.path = "/openapp.action";
  EXPECT_EQ(s.handle(get).status, 405);
  EXPECT_EQ(s.requestsTo("nosuch.action").size(), 1u);
}

// load returns nullptr and fills error for each bad file. Each case checks only a fragment of the
// message, so the wording around it may change. A null contents writes no file, and the directory
// itself is refused too.
TEST(FixtureTest, LoadErrorsAreClear) {
  testsupport::TempDir dir;
  struct Case {
    const char* label;
    const char* contents;  // nullptr: no file
    const char* fragment;
  };
  const Case cases[] = {
      {"missing", nullptr, "no such fixture file"},
      {"empty", "", "invalid JSON"},
      {"malformed", "{\"users\": [", "invalid JSON"},
      {"not an object", "[1,2]", "not a JSON object"},
      {"users not an array", R"({"users": {}})", "\"users\" is not an array"},
      {"user without uid", R"({"users": [{"deviceId": "D"}]})", "users[0] has no \"uid\""},
      {"uid a number", R"({"users": [{"uid": 5}]})", "users[0] has no \"uid\""},
      {"balance a string", R"({"users": [{"uid": "1", "total": "10"}]})", "\"total\" is not an integer"},
      {"tips not texts", R"({"users": [{"uid": "1", "tips": [1]}]})", "\"tips\" holds a non-text"},
      {"signKey a number", R"({"signKey": 5})", "\"signKey\" is not a string"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path file = dir.path() / ("f" + std::to_string(n++) + ".json");
    if (c.contents) std::ofstream(file) << c.contents;
    std::string error;
    EXPECT_EQ(service::Service::load(file, &error), nullptr) << c.label;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.label << ": " << error;
  }
  std::string error;
  EXPECT_EQ(service::Service::load(dir.path(), &error), nullptr) << "a folder is not a fixture";
}

// TUOBI_SOURCE_DIR locates the demo fixture in the source tree; its Text.strings is served as
// UTF-8 plain text with a non-empty body.
TEST(FixtureTest, DemoFixtureLoadsAndServesStaticFiles) {
  std::string error;
  auto s = service::Service::load(fs::path(TUOBI_SOURCE_DIR) / "service" / "demo.json", &error);
  ASSERT_NE(s, nullptr) << error;
  EXPECT_NE(s->userByUid("100001"), nullptr);
  auto text = s->staticFile("Text.strings");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->status, 200);
  EXPECT_EQ(text->contentType, "text/plain; charset=utf-8");
  EXPECT_FALSE(text->body.empty());
}

// Only a plain relative path to a regular file under the root is served. An empty path, an
// absolute path, parent, dot or doubled segments, backslashes, a trailing slash, a symlink, a
// missing file and a directory all give nothing.
TEST(StaticFilesTest, HostilePathsAreRefused) {
  testsupport::TempDir dir;
  const fs::path root = dir.path() / "dl";
  fs::create_directories(root / "img");
  std::ofstream(root / "img" / "a.png") << "png";
  std::ofstream(dir.path() / "secret.json") << "{}";
  fs::create_symlink(dir.path() / "secret.json", root / "link.json");
  service::Service s(base::Json::object(), root);

  EXPECT_TRUE(s.staticFile("img/a.png").has_value());
  for (const char* bad : {"", "/etc/passwd", "../secret.json", "img/../../secret.json", "img/./a.png", "img//a.png",
                          "img\\a.png", "img/", "link.json", "nosuch.txt", "img"}) {
    EXPECT_FALSE(s.staticFile(bad).has_value()) << bad;
  }
  // Through the request path as well: a GET outside the folder is a 404.
  service::HttpRequest get;
  get.method = "GET";
  get.path = "/dl/../secret.json";
  EXPECT_EQ(s.handle(get).status, 404);
}

}  // namespace

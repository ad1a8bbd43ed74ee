// The service page URLs and the promotion link.
#include <gtest/gtest.h>

#include <string>

#include "core/my_md5.h"
#include "core/tool.h"
#include "tests/core/core_fixture.h"

namespace {

using coretest::kIdfa;
using coretest::kSignKey;

class UrlTest : public coretest::CoreTest {};

TEST_F(UrlTest, EveryBuilderFillsItsFormat) {
  Tool::SaveUID(base::Json("12345"));
  const std::string id = std::string("uid=12345&deviceId=") + kIdfa + "&tstamp=1700000000&sign=" +
                         MyMD5::md5(std::string("12345") + kIdfa + "1700000000" + kSignKey);
  const std::string fb = std::string("uid=12345&deviceId=") + kIdfa + "&platType=2&tstamp=1700000000&sign=" +
                         MyMD5::md5(std::string("12345") + kIdfa + "2" + "1700000000" + kSignKey);
  const std::string base = "http://service.test/";
  const std::pair<std::string (*)(), std::string> cases[] = {
      {Tool::GetTotalUrlString, base + "gather.action?" + id},
      {Tool::GetExchangeUrlString, base + "exchangelist.action?" + id},
      {Tool::GetTaskFinishUrlString, base + "finishlist.action?" + id},
      {Tool::GetInviteUrlString, base + "invite.action?" + id},
      {Tool::GetTaskListUrlString, base + "finishlist.action?" + id},
      {Tool::GetSevenDayUrlString, base + "sevendayhero.action?" + id},
      {Tool::GetallSortHeroUrlString, base + "allsorthero.action?" + id},
      {Tool::GetViewFeedBackLUrlString, base + "viewfeedback.action?" + fb},
      {Tool::GetAboutUsUrlString,
       base + "aboutus.action?uid=12345&deviceId=" + kIdfa + "&platType=2&tstamp=1700000000"},
      {Tool::GetHelpUrlString, base + "help.action?tstamp=1700000000"},
      {Tool::GetPopularizeUrlString, base + "popularize.action?tstamp=1700000000"},
      {Tool::GetExpandUrlString, base + "pop.action?uid=12345"},
      {Tool::makeSelfShareUrl, "http://www.product.test/?uid=12345"},
  };
  for (const auto& [build, expected] : cases) EXPECT_EQ(build(), expected);
}

// The values go into the query as they are, whatever they hold; the sign is over the same text.
TEST_F(UrlTest, ValuesGoInUnencoded) {
  const std::string uid = "a&b=c%41 北京";
  Tool::SaveUID(base::Json(uid));
  EXPECT_EQ(Tool::GetTotalUrlString(),
            "http://service.test/gather.action?uid=" + uid + "&deviceId=" + kIdfa +
                "&tstamp=1700000000&sign=" + MyMD5::md5(uid + kIdfa + "1700000000" + kSignKey));
  EXPECT_EQ(Tool::GetExpandUrlString(), "http://service.test/pop.action?uid=" + uid);
  EXPECT_EQ(Tool::makeSelfShareUrl(), "http://www.product.test/?uid=" + uid);
}

TEST_F(UrlTest, NoUserSameSecondAndOldDevices) {
  // No stored identifier: "uid=" with nothing after it, signed over the empty uid.
  EXPECT_EQ(Tool::GetTotalUrlString(),
            std::string("http://service.test/gather.action?uid=&deviceId=") + kIdfa +
                "&tstamp=1700000000&sign=" + MyMD5::md5(std::string(kIdfa) + "1700000000" + kSignKey));
  EXPECT_EQ(Tool::makeSelfShareUrl(), "http://www.product.test/?uid=");

  // Within one second the same URL; a second later a new time stamp and signature.
  clock_->set(1700000000.2);
  const std::string a = Tool::GetInviteUrlString();
  clock_->set(1700000000.9);
  EXPECT_EQ(Tool::GetInviteUrlString(), a);
  clock_->set(1700000001.0);
  const std::string b = Tool::GetInviteUrlString();
  EXPECT_NE(b, a);
  EXPECT_NE(b.substr(b.find("&sign=")), a.substr(a.find("&sign=")));

  // Before system 7 the hardware address stands in the query with its colons as they are.
  auto& facts = device::Device::facts();
  facts.systemVersion = "6.1";
  facts.macInterface = "lo";
  EXPECT_NE(Tool::GetExchangeUrlString().find("&deviceId=00:00:00:00:00:00&"), std::string::npos);
}

}  // namespace

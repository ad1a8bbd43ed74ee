/*
 * Tests the shared default notification center under the manual-clock fixture. Observers register
 * with an owner pointer and a name, and posting a name calls only the observers of that name, in
 * the order they were added, passing along the posted object and user info. Observers can be
 * removed by owner, by owner and name, or by the token that addObserver returns. The last test
 * shows what changes made during a post do: a removal takes effect within that same post, while an
 * observer added during it is first called on the next post.
 */
#include <string>
#include <vector>

#include "platform/base/notification_center.h"
#include "tests/support/test_env.h"

namespace {

class NotificationCenterTest : public testsupport::ManualClockTest {
 protected:
  base::NotificationCenter& center() { return base::NotificationCenter::defaultCenter(); }
  // a_ and b_ are never read; only their addresses matter, as observer owners and as the object
  // passed to post.
  int a_ = 0, b_ = 0;
};

TEST_F(NotificationCenterTest, DeliversByNameInOrderWithObjectAndUserInfo) {
  std::vector<std::string> seen;
  center().addObserver(&a_, "n", [&](const base::Notification& note) {
    EXPECT_EQ(note.object, &b_);
    seen.push_back("a" + note.userInfo.value("k", std::string()));
  });
  center().addObserver(&b_, "n", [&](const base::Notification&) { seen.push_back("b"); });
  center().addObserver(&a_, "other", [&](const base::Notification&) { seen.push_back("other"); });
  center().post("n", &b_, {{"k", "1"}});
  EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b"}));
}

TEST_F(NotificationCenterTest, RemovalByOwnerNameAndToken) {
  int hits = 0;
  auto count = [&](const base::Notification&) { ++hits; };
  center().addObserver(&a_, "x", count);
  center().addObserver(&a_, "y", count);
  auto token = center().addObserver(&b_, "x", count);
  // Removes only a_'s "y" observer; a_'s "x" observer and the one under b_'s token stay
  // registered.
  center().removeObserver(&a_, "y");
  center().post("y");
  EXPECT_EQ(hits, 0);
  center().removeToken(token);
  center().post("x");
  // The single hit comes from a_'s "x" observer, because b_'s was already removed through its
  // token.
  EXPECT_EQ(hits, 1);
  center().removeObserver(&a_);
  center().post("x");
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(center().observerCount("x"), 0u);
}

TEST_F(NotificationCenterTest, ChangesDuringDeliveryAreSafe) {
  std::vector<std::string> seen;
  // self is captured by reference so the observer reads the token that is stored once addObserver
  // returns.
  base::ObserverToken self = 0;
  // The first observer removes itself and the third, and adds a fourth.
  self = center().addObserver(&a_, "n", [&](const base::Notification&) {
    seen.push_back("first");
    center().removeToken(self);
    center().removeObserver(&b_);
    center().addObserver(&a_, "n", [&](const base::Notification&) { seen.push_back("added"); });
  });
  center().addObserver(&a_, "n", [&](const base::Notification&) { seen.push_back("second"); });
  center().addObserver(&b_, "n", [&](const base::Notification&) { seen.push_back("removed"); });
  center().post("n");
  // "removed" never appears because the first observer unregisters b_ before its turn, and "added"
  // waits for the next post.
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
  seen.clear();
  center().post("n");
  // The first observer removed itself, so the second post calls the remaining observer and then
  // the one added during the first post.
  EXPECT_EQ(seen, (std::vector<std::string>{"second", "added"}));
}

}  // namespace

/*
 * Drives the quiz endpoints of the service through hand-built, signed form posts and reads back
 * the JSON answers. The first fixture owns a service seeded from the shared quiz fixture, and its
 * helpers sign each request as the client does. That lets the tests step through questions, right
 * and wrong answers, the daily limit and bad signs. The test on malformed fixtures builds its own
 * service on fresh globals and writes its requests inline.
 */
#include "service/endpoints_quiz.h"

#include <string>

#include <gtest/gtest.h>

#include "service/service.h"
#include "tests/quiz/quiz_fixture.h"

namespace {

using service::HttpRequest;
using service::Service;

// Signed form bodies as the client builds them.
class QuizEndpointsTest : public ::testing::Test {
 protected:
  // The fixture is moved into the service, so each test starts from a fresh copy of the quiz
  // progress state.
  explicit QuizEndpointsTest(base::Json fixture = quiztest::quizFixture()) : service_(std::move(fixture)) {
    service::installQuizEndpoints(service_);
  }
  // Joins fields as name=value pairs with & and does no percent-encoding, so callers must pass
  // values that are already encoded. A field with no value becomes name=.
  base::Json post(const std::string& endpoint, const net::Fields& fields) {
    std::string body;
    for (const auto& f : fields) body += (body.empty() ? "" : "&") + f.name + "=" + f.value.value_or("");
    auto answer = service_.handle(HttpRequest{"POST", "/" + endpoint, "", "", body});
    return base::Json::parse(answer.body);
  }
  // The sign covers uid, deviceId and tstamp in that order, so a uid missing from the fixture
  // still sends a validly signed request.
  base::Json question(const std::string& uid = quiztest::kUid) {
    return post("question.action",
                {{"uid", uid}, {"deviceId", "d"}, {"tstamp", "1"}, {"sign", service_.signValues({uid, "d", "1"})}});
  }
  // The sign covers uid, deviceId, tid, aid, platType and tstamp but not the answer text, so one
  // helper can send any text for any ad.
  base::Json answer(const std::string& aid, const std::string& text) {
    return post("answer.action", {{"uid", quiztest::kUid},
                                  {"deviceId", "d"},
                                  {"tid", "20"},
                                  {"aid", aid},
                                  {"platType", "2"},
                                  {"answer", text},
                                  {"tstamp", "1"},
                                  {"sign", service_.signValues({quiztest::kUid, "d", "20", aid, "2", "1"})}});
  }
  testsupport::TestEnvironment env_;  // before the service, which may read the globals it resets
  Service service_;
};

// A service stand-in made by the test itself, on fresh globals.
class QuizEndpointsFixture : public testsupport::ManualClockTest {};

// size counts the user's right answers so far, and id is the next unanswered question in fixture
// order: 0 and 501 at first, then 1 and 502 once 501 is answered. A repeated, wrong or unknown-ad
// answer leaves the count unchanged, since 502 is still offered afterwards.
TEST_F(QuizEndpointsTest, QuestionsComeInTurnUntilAllAreAnswered) {
  auto q = question();
  EXPECT_EQ(q["size"], 0);
  EXPECT_EQ(q["stype"], 10);
  EXPECT_EQ(q["id"], 501);
  EXPECT_EQ(q["merchant"]["title"], "沐岚咖啡");
  // The right answer is sent percent-encoded and is accepted with an empty errMsg.
  EXPECT_EQ(answer("501", "%E6%B5%93%E7%BC%A9%20%E5%92%96%E5%95%A1")["errMsg"], "");
  EXPECT_EQ(answer("501", "%E6%B5%93%E7%BC%A9%20%E5%92%96%E5%95%A1")["errMsg"], "已经答过题了");
  EXPECT_EQ(answer("502", "a")["errMsg"], "答案错误");
  EXPECT_EQ(answer("999", "a")["errMsg"], "广告不存在");
  q = question();
  EXPECT_EQ(q["size"], 1);
  EXPECT_EQ(q["id"], 502);
  EXPECT_EQ(answer("502", "b")["errMsg"], "");
  // Once both questions are answered, and for a uid not in the fixture, the reply carries no size.
  EXPECT_FALSE(question().contains("size"));  // no ads left
  EXPECT_FALSE(question("999999").contains("size"));
}

// Seeding quizProgress with a size of 10 makes the question reply report 10. Any answer, right or
// not, is then refused with the day-over message.
TEST_F(QuizEndpointsTest, TenRightAnswersEndTheDay) {
  service_.state()["quizProgress"][quiztest::kUid] = {{"size", 10}};
  EXPECT_EQ(question()["size"], 10);
  EXPECT_EQ(answer("501", "x")["errMsg"], "今天已经答完题目");
}

TEST_F(QuizEndpointsTest, BadSignIsRefused) {
  auto a = post("answer.action", {{"uid", quiztest::kUid},
                                  {"deviceId", "d"},
                                  {"tid", "20"},
                                  {"aid", "501"},
                                  {"platType", "2"},
                                  {"answer", "x"},
                                  {"tstamp", "1"},
                                  {"sign", "0"}});
  EXPECT_EQ(a["errMsg"], "签名错误");
}

// Each malformed quiz must still get a normal JSON reply: a bare string, a number for questions,
// or a list mixing junk entries with a text stype, together with a text quizProgress.
// question.action gives no size, and addfavorite.action gives the unknown-ad message; its sign
// covers uid, deviceId, aid and tstamp.
TEST_F(QuizEndpointsFixture, WrongFixtureTypesDoNotCrash) {
  for (const base::Json& quiz : {base::Json("x"), base::Json{{"questions", 5}},
                                 base::Json{{"stype", "ten"}, {"questions", {1, "x", nullptr, {{"id", nullptr}}}}}}) {
    SCOPED_TRACE(quiz.dump());
    Service s(base::Json{{"users", {{{"uid", "1"}}}}, {"quiz", quiz}, {"quizProgress", "bad"}});
    service::installQuizEndpoints(s);
    auto body = "uid=1&deviceId=d&tstamp=1&sign=" + s.signValues({"1", "d", "1"});
    auto answer = base::Json::parse(s.handle(HttpRequest{"POST", "/question.action", "", "", body}).body);
    EXPECT_FALSE(answer.contains("size"));
    body = "uid=1&deviceId=d&aid=1&tstamp=1&sign=" + s.signValues({"1", "d", "1", "1"});
    answer = base::Json::parse(s.handle(HttpRequest{"POST", "/addfavorite.action", "", "", body}).body);
    EXPECT_EQ(answer["errMsg"], "广告不存在");
  }
}

}  // namespace

#include "service/endpoints_quiz.h"

#include <string>

#include "service/fixture_util.h"

namespace service {

namespace {

constexpr std::int64_t kDailyLimit = 10;

// The fixture's questions (an empty array when the fixture has none of the right shape).
const base::Json& questions(const Service& s) {
  static const base::Json kNone = base::Json::array();
  const base::Json& state = s.state();
  auto quiz = state.find("quiz");
  if (quiz == state.end() || !quiz->is_object()) return kNone;
  auto list = quiz->find("questions");
  return list != quiz->end() && list->is_array() ? *list : kNone;
}

std::int64_t quizNumber(const Service& s, const char* key, std::int64_t fallback) {
  const base::Json& state = s.state();
  auto quiz = state.find("quiz");
  if (quiz == state.end() || !quiz->is_object()) return fallback;
  auto v = quiz->find(key);
  return v != quiz->end() && v->is_number_integer() ? v->get<std::int64_t>() : fallback;
}

// The text form of a question's id ("" when it has none usable).
std::string idOf(const base::Json& question) {
  if (!question.is_object()) return {};
  auto id = question.find("id");
  if (id == question.end() || !(id->is_number_integer() || id->is_string())) return {};
  return base::textValue(*id);
}

// The progress record of a user, made (or repaired) on first use.
base::Json& progressOf(Service& s, const std::string& uid) {
  base::Json& state = s.state();
  if (!state.contains("quizProgress") || !state["quizProgress"].is_object()) {
    state["quizProgress"] = base::Json::object();
  }
  base::Json& p = state["quizProgress"][uid];
  if (!p.is_object()) p = base::Json::object();
  if (!p.contains("size") || !p["size"].is_number_integer()) p["size"] = 0;
  if (!p.contains("answered") || !p["answered"].is_array()) p["answered"] = base::Json::array();
  return p;
}

bool contains(const base::Json& list, const std::string& text) {
  for (const auto& v : list)
    if (v.is_string() && v.get<std::string>() == text) return true;
  return false;
}

const base::Json* questionById(const Service& s, const std::string& aid) {
  if (aid.empty()) return nullptr;
  for (const auto& q : questions(s))
    if (idOf(q) == aid) return &q;
  return nullptr;
}

// The next question the user has not answered right: the ad, its question and its sponsor,
// with the user's count ("size") and the day's number ("stype"). No "size" when none is left.
Answer question(Service& s, const RecordedRequest& r) {
  if (!s.userByUid(r.field("uid"))) return Answer::json(base::Json::object());
  base::Json& p = progressOf(s, r.field("uid"));
  const std::int64_t size = p["size"].get<std::int64_t>();
  const std::int64_t stype = quizNumber(s, "stype", kDailyLimit);
  if (size >= kDailyLimit)
    return Answer::json(base::Json{{"status", "success"}, {"size", kDailyLimit}, {"stype", stype}});
  for (const auto& q : questions(s)) {
    const std::string id = idOf(q);
    if (id.empty() || contains(p["answered"], id)) continue;
    base::Json answer = {{"status", "success"}, {"size", size}, {"stype", stype}, {"id", q["id"]}};
    for (const char* key : {"question", "answer", "options"}) {
      if (q.contains(key) && q[key].is_string()) answer[key] = q[key];
    }
    if (q.contains("img") && q["img"].is_string()) answer["img"] = s.absoluteUrl(q["img"].get<std::string>());
    if (q.contains("merchant") && q["merchant"].is_object()) answer["merchant"] = q["merchant"];
    return Answer::json(answer);
  }
  return Answer::json(base::Json{{"status", "success"}});
}

// A right answer: counted once per question, at most ten a day; the reward goes to the user's
// balance. The answer field comes escaped by the client, so it is decoded once more here.
Answer answer(Service& s, const RecordedRequest& r) {
  base::Json* user = s.userByUid(r.field("uid"));
  if (!user) return Answer::json(errMsg("用户不存在"));
  const base::Json* q = questionById(s, r.field("aid"));
  if (!q) return Answer::json(errMsg("广告不存在"));
  base::Json& p = progressOf(s, r.field("uid"));
  if (p["size"].get<std::int64_t>() >= kDailyLimit) return Answer::json(errMsg("今天已经答完题目"));
  if (contains(p["answered"], r.field("aid"))) return Answer::json(errMsg("已经答过题了"));
  const std::string given = percentDecode(r.field("answer"));
  if (!q->contains("answer") || !(*q)["answer"].is_string() || (*q)["answer"].get<std::string>() != given) {
    return Answer::json(errMsg("答案错误"));
  }
  p["answered"].push_back(r.field("aid"));
  p["size"] = p["size"].get<std::int64_t>() + 1;
  const std::int64_t reward = quizNumber(s, "reward", 10);
  if (user->contains("total") && (*user)["total"].is_number_integer()) {
    (*user)["total"] = (*user)["total"].get<std::int64_t>() + reward;
  } else {
    (*user)["total"] = reward;
  }
  return Answer::json(base::Json{{"errMsg", ""}, {"status", "success"}});
}

// Saves the ad of a question to the user's favourites (once), in the list the favourites
// endpoints read: the state's "favorites" (uid -> list of ads with id, img, title).
Answer addFavorite(Service& s, const RecordedRequest& r) {
  const std::string uid = r.field("uid");
  if (!s.userByUid(uid)) return Answer::json(errMsg("用户不存在"));
  const base::Json* q = questionById(s, r.field("aid"));
  if (!q) return Answer::json(errMsg("广告不存在"));
  base::Json& favorites = favoritesOf(s, uid);
  for (const auto& f : favorites) {
    if (idOf(f) == r.field("aid")) return Answer::json(errMsg("已经收藏过了"));
  }
  base::Json ad = {{"id", (*q)["id"]}};
  for (const char* key : {"img", "title"}) {
    if (q->contains(key) && (*q)[key].is_string()) ad[key] = (*q)[key];
  }
  favorites.push_back(std::move(ad));
  return Answer::json(base::Json{{"errMsg", ""}});
}

}  // namespace

void installQuizEndpoints(Service& service) {
  service.addSignOrder("question.action", {F("uid"), F("deviceId")});
  service.addSignOrder("answer.action", {F("uid"), F("deviceId"), F("tid"), F("aid"), L("2")});
  service.addSignOrder("addfavorite.action", {F("uid"), F("deviceId"), F("aid")});
  service.setHandler("question.action", question);
  service.setHandler("answer.action", answer);
  service.setHandler("addfavorite.action", addFavorite);
}

}  // namespace service

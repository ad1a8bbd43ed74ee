/*
 * Serves a user's favourites and takes feedback, keeping both in the service state: the favourites
 * come from the list reached through favoritesOf, and feedback goes into a "feedbacks" array made
 * on first use. Each handler first refuses an unknown uid.
 */
#include "service/endpoints_favfeed.h"

#include <string>

#include "service/fixture_util.h"

namespace service {

namespace {

constexpr const char* kDefaultReply = "感谢您的反馈,我们会尽快处理";

Answer viewFavorite(Service& s, const RecordedRequest& r) {
  const std::string uid = r.field("uid");
  if (!s.userByUid(uid)) return Answer::json(errMsg("用户不存在"));
  base::Json ads = base::Json::array();
  // Each ad is copied, so making its "img" absolute changes only the answer and never the stored
  // favourite; non-object entries are skipped.
  for (base::Json ad : favoritesOf(s, uid)) {
    if (!ad.is_object()) continue;
    if (ad.contains("img") && ad["img"].is_string()) ad["img"] = s.absoluteUrl(ad["img"].get<std::string>());
    ads.push_back(std::move(ad));
  }
  return Answer::json(base::Json{{"errMsg", ""}, {"ad", ads}});
}

Answer deleteFavorite(Service& s, const RecordedRequest& r) {
  const std::string uid = r.field("uid");
  if (!s.userByUid(uid)) return Answer::json(errMsg("用户不存在"));
  const std::string aid = r.field("aid");
  if (aid.empty()) return Answer::json(errMsg("收藏不存在"));
  const std::int64_t id = base::readInteger(aid);
  base::Json& list = favoritesOf(s, uid);
  // Only the first match is erased, and the handler returns at once, so the invalidated iterator
  // is never advanced.
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->is_object() && it->contains("id") && base::integerValue((*it)["id"]) == id) {
      list.erase(it);
      return Answer::json(base::Json{{"errMsg", ""}});
    }
  }
  return Answer::json(errMsg("收藏不存在"));
}

Answer feedback(Service& s, const RecordedRequest& r) {
  const std::string uid = r.field("uid");
  if (!s.userByUid(uid)) return Answer::json(errMsg("用户不存在"));
  base::Json& state = s.state();
  if (!state.contains("feedbacks") || !state["feedbacks"].is_array()) state["feedbacks"] = base::Json::array();
  base::Json entry = base::Json::object();
  // All seven fields are stored, including mobile, email and qq, which lie outside the sign order.
  for (const char* key : {"uid", "account", "title", "content", "mobile", "email", "qq"}) entry[key] = r.field(key);
  state["feedbacks"].push_back(std::move(entry));
  std::string reply = kDefaultReply;
  // A string "feedbackReply" in the state replaces kDefaultReply; a value of any other type leaves
  // the default.
  if (state.contains("feedbackReply") && state["feedbackReply"].is_string()) {
    reply = state["feedbackReply"].get<std::string>();
  }
  return Answer::json(base::Json{{"errMsg", ""}, {"message", reply}});
}

}  // namespace

void installFavfeedEndpoints(Service& service) {
  service.addSignOrder("viewfavorite.action", {F("uid"), F("deviceId")});
  service.addSignOrder("delfavorite.action", {F("uid"), F("deviceId"), F("aid")});
  // Feedback signs only title and content besides uid and deviceId.
  service.addSignOrder("feedback.action", {F("uid"), F("deviceId"), F("title"), F("content")});
  service.setHandler("viewfavorite.action", viewFavorite);
  service.setHandler("delfavorite.action", deleteFavorite);
  service.setHandler("feedback.action", feedback);
}

}  // namespace service

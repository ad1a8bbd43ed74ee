/*
 * Registers one HTML page handler per kPages entry; every page shows its title and a line with the
 * caller's balances.
 */
#include "service/endpoints_pages.h"

#include <string>

#include "service/fixture_util.h"

namespace service {

namespace {

Answer page(const std::string& title, const std::string& body) {
  // The title is escaped here but the body goes in as given, so callers escape their own text, as
  // balanceLine does with the uid.
  return Answer::raw(200, "text/html; charset=utf-8",
                     "<html><head><title>" + escapeHtml(title) + "</title></head><body><h1>" + escapeHtml(title) +
                         "</h1><p>" + body + "</p></body></html>");
}

struct Page {
  const char* endpoint;
  const char* title;
  enum { Unsigned, Signed, SignedWithPlatType } sign;
};

constexpr Page kPages[] = {
    {"gather.action", "我的汇总", Page::Signed},
    {"exchangelist.action", "兑换记录", Page::Signed},
    {"finishlist.action", "任务记录", Page::Signed},
    {"invite.action", "邀请记录", Page::Signed},
    {"viewfeedback.action", "消息中心", Page::SignedWithPlatType},
    {"aboutus.action", "关于我们", Page::Unsigned},
    {"help.action", "帮助中心", Page::Unsigned},
    {"pop.action", "推广有奖", Page::Unsigned},
    {"popularize.action", "推广", Page::Unsigned},
    {"sevendayhero.action", "七日英雄榜", Page::Signed},
    {"allsorthero.action", "总英雄榜", Page::Signed},
};

std::string balanceLine(Service& s, const RecordedRequest& r) {
  const base::Json* user = s.userByUid(r.field("uid"));
  if (!user) return "尚未注册";
  // The total comes first, then the exchange balance: total 1200 and exchange 800 give "总拓币 1200
  // 可兑换 800".
  return "拓瑞ID:" + escapeHtml(r.field("uid")) + " 总拓币 " + std::to_string(integerOf(*user, "total")) + " 可兑换 " +
         std::to_string(integerOf(*user, "exchange"));
}

}  // namespace

void installPageEndpoints(Service& service) {
  for (const Page& p : kPages) {
    // Unsigned pages get no sign order; SignedWithPlatType adds the literal "2" after uid and
    // deviceId.
    if (p.sign == Page::Signed) {
      service.addSignOrder(p.endpoint, {F("uid"), F("deviceId")});
    } else if (p.sign == Page::SignedWithPlatType) {
      service.addSignOrder(p.endpoint, {F("uid"), F("deviceId"), L("2")});
    }
    // The title is copied into a std::string captured by value, so each handler keeps its own.
    const std::string title = p.title;
    service.setPageHandler(p.endpoint,
                           [title](Service& s, const RecordedRequest& r) { return page(title, balanceLine(s, r)); });
  }
}

}  // namespace service

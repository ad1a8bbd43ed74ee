#include "core/tool.h"
#include "platform/base/settings.h"

namespace {

struct Identity {
  std::string uid = Tool::GetUID();
  std::string deviceId = Tool::GetUnique();
  std::string tstamp = Tool::GetTimeStampStr();
};

// "<page>?uid=..&deviceId=..&tstamp=..&sign=.." signed over uid + deviceId + tstamp.
std::string signedPage(std::string_view page) {
  const Identity id;
  return ServiceRequest::url(page) + "?uid=" + id.uid + "&deviceId=" + id.deviceId + "&tstamp=" + id.tstamp +
         "&sign=" + Tool::Sign(id.uid, id.deviceId, id.tstamp);
}

}  // namespace

std::string Tool::GetTotalUrlString() { return signedPage("gather.action"); }
std::string Tool::GetExchangeUrlString() { return signedPage("exchangelist.action"); }
std::string Tool::GetTaskFinishUrlString() { return signedPage("finishlist.action"); }
std::string Tool::GetInviteUrlString() { return signedPage("invite.action"); }
std::string Tool::GetTaskListUrlString() { return signedPage("finishlist.action"); }
std::string Tool::GetSevenDayUrlString() { return signedPage("sevendayhero.action"); }
std::string Tool::GetallSortHeroUrlString() { return signedPage("allsorthero.action"); }

std::string Tool::GetViewFeedBackLUrlString() {
  const Identity id;
  return ServiceRequest::url("viewfeedback.action") + "?uid=" + id.uid + "&deviceId=" + id.deviceId +
         "&platType=2&tstamp=" + id.tstamp + "&sign=" + Sign(id.uid, id.deviceId, "2", id.tstamp);
}

std::string Tool::GetAboutUsUrlString() {
  const Identity id;
  return ServiceRequest::url("aboutus.action") + "?uid=" + id.uid + "&deviceId=" + id.deviceId +
         "&platType=2&tstamp=" + id.tstamp;
}

std::string Tool::GetHelpUrlString() { return ServiceRequest::url("help.action") + "?tstamp=" + GetTimeStampStr(); }

std::string Tool::GetExpandUrlString() { return ServiceRequest::url("pop.action") + "?uid=" + GetUID(); }

std::string Tool::makeSelfShareUrl() { return base::Settings::get("productSite", "") + "/?uid=" + GetUID(); }

std::string Tool::GetPopularizeUrlString() {
  return ServiceRequest::url("popularize.action") + "?tstamp=" + GetTimeStampStr();
}

/*
 * Builds the URLs of the app's web pages from a page name and request fields made by
 * ServiceRequest::form. Most pages go through signedPage. The rest choose their own fields: some
 * give form a second list of fields to sign, some give none. The share URL is built on a site read
 * from settings instead of a page name.
 */
#include "core/tool.h"
#include "platform/base/settings.h"

namespace {

// "<page>?uid=..&deviceId=..&tstamp=..&sign=.." signed over uid + deviceId + tstamp.
std::string signedPage(std::string_view page) {
  return ServiceRequest::pageUrl(
      page, ServiceRequest::form({"uid", "deviceId", "tstamp"}, {"uid", "deviceId", "tstamp"}));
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
  // platType is in both lists, so it is sent and also covered by the sign.
  return ServiceRequest::pageUrl("viewfeedback.action",
                                 ServiceRequest::form({"uid", "deviceId", "platType", "tstamp"},
                                                      {"uid", "deviceId", "platType", "tstamp"}));
}

std::string Tool::GetAboutUsUrlString() {
  // Sends the same four fields as the feedback page but passes no second list to form.
  return ServiceRequest::pageUrl("aboutus.action", ServiceRequest::form({"uid", "deviceId", "platType", "tstamp"}));
}

std::string Tool::GetHelpUrlString() { return ServiceRequest::pageUrl("help.action", ServiceRequest::form({"tstamp"})); }

std::string Tool::GetExpandUrlString() { return ServiceRequest::pageUrl("pop.action", ServiceRequest::form({"uid"})); }

std::string Tool::makeSelfShareUrl() {
  // Starts from the productSite setting plus a slash rather than a page name, and passes the uid
  // with QueryValues::AsTheyAre.
  return ServiceRequest::queryUrl(base::Settings::get("productSite", "") + "/", ServiceRequest::form({"uid"}),
                                  ServiceRequest::QueryValues::AsTheyAre);
}

std::string Tool::GetPopularizeUrlString() {
  return ServiceRequest::pageUrl("popularize.action", ServiceRequest::form({"tstamp"}));
}

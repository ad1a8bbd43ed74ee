/*
 * Shared setup for the feedback and favourites screen tests. fixture() gives the service its
 * starting state: one stored user, favourites keyed by uid for that user and for a second uid, and
 * a canned feedback reply. FavFeedTest hands that state and the favfeed endpoints to the
 * ServiceScreenTest base. Its show() puts a screen inside a BaseNavCtrl as the root of a new key
 * window.
 */
#pragma once

#include <memory>
#include <string>

#include "app/base_nav_ctrl.h"
#include "core/tool.h"
#include "platform/base/notification_center.h"
#include "platform/net/transport.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/application.h"
#include "platform/ui/image_cache.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"
#include "service/endpoints_favfeed.h"
#include "service/in_process_transport.h"
#include "tests/core/core_fixture.h"
#include "tests/core/service_screen_fixture.h"

namespace favfeedtest {

// Equals the only user's uid and the first favourites key, so saving it with Tool::SaveUID makes
// the app and the service agree on who is signed in.
inline constexpr const char* kUid = "100001";

// Three favourites of the stored user, one stranger's, and a feedback reply.
inline base::Json fixture() {
  // The reply text is what the feedback tests expect as the message of the success alert.
  return base::Json::parse(R"({
    "users": [{"uid": "100001", "deviceId": "DEV", "account": "demo"}],
    "favorites": {
      "100001": [{"id": 31, "img": "dl/fav31.png", "title": "A"},
                 {"id": 32, "img": "dl/fav32.png", "title": "B"},
                 {"id": 33, "img": "dl/fav33.png", "title": "C"}],
      "100002": [{"id": 40, "img": "dl/fav40.png"}]
    },
    "feedbackReply": "收到,谢谢"
  })");
}

// A screen in a BaseNavCtrl as the window's root, talking to the in-process service front.
class FavFeedTest : public coretest::ServiceScreenTest {
 protected:
  base::Json serviceState() const override { return fixture(); }
  void installEndpoints(service::Service& service) const override { service::installFavfeedEndpoints(service); }

  // Each call makes a new window and assigns it to window_, so the previous window and the screen
  // it held are released unless a test keeps its own reference.
  void show(std::shared_ptr<ui::ViewController> screen) {
    window_ = ui::Window::make();
    window_->setRootViewController(BaseNavCtrl::make(std::move(screen)));
    window_->makeKeyAndVisible();
  }
};

}  // namespace favfeedtest

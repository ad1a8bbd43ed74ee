#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/tool.h"
#include "platform/net/transport.h"
#include "platform/ui/application.h"
#include "platform/ui/image_cache.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "service/endpoints_quiz.h"
#include "service/in_process_transport.h"
#include "tests/core/core_fixture.h"

namespace quiztest {

inline constexpr const char* kUid = "100001";

// Three questions of the stand-in service; the second has a sponsor with a phone number.
inline base::Json quizFixture() {
  base::Json merchant = {{"title", "沐岚咖啡"},
                         {"mobile", "010-8888 6666"},
                         {"address", "北京市朝阳区一号"},
                         {"url", "http://merchant.test"}};
  return {{"ip", "10.1.2.3"},
          {"users", {{{"uid", kUid}, {"deviceId", coretest::kIdfa}, {"total", 100}}}},
          {"quiz",
           {{"stype", 10},
            {"reward", 5},
            {"questions",
             {{{"id", 501},
               {"img", "http://img.test/q1.png"},
               {"question", "哪种咖啡最浓?"},
               {"answer", "浓缩 咖啡"},
               {"options", "拿铁|浓缩 咖啡|摩卡|卡布奇诺"},
               {"title", "咖啡广告"},
               {"merchant", merchant}},
              {{"id", 502}, {"question", "Q2"}, {"answer", "b"}, {"options", "a|b|c"}}}}}}};
}

// The shared test set-up plus the service's in-process front with the quiz's endpoints, a
// stored user identifier, and a window showing a navigation stack of two plain screens.
class QuizTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    auto service = std::make_shared<service::Service>(quizFixture());
    service::installQuizEndpoints(*service);
    front_ = std::make_shared<service::InProcessTransport>(service);
    net::setTransport(front_);
    Tool::SaveUID(base::Json(kUid));
    root_ = std::make_shared<ui::ViewController>();
    middle_ = std::make_shared<ui::ViewController>();
    nav_ = ui::NavigationController::make(root_);
    nav_->pushViewController(middle_, false);
    window_ = ui::Window::make();
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    // The screens go first, and with them what they still had running.
    window_.reset();
    nav_.reset();
    loop().runUntilIdle();
    CoreTest::TearDown();
  }

  service::Service& service() { return front_->service(); }
  base::Json& user() { return *service().userByUid(kUid); }

  std::shared_ptr<service::InProcessTransport> front_;
  std::shared_ptr<ui::ViewController> root_, middle_;
  std::shared_ptr<ui::NavigationController> nav_;
  std::shared_ptr<ui::Window> window_;
};

}  // namespace quiztest

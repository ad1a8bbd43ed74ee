#pragma once

#include <memory>

#include "platform/base/notification_center.h"
#include "platform/net/transport.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/application.h"
#include "platform/ui/image_cache.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"
#include "service/in_process_transport.h"
#include "tests/core/core_fixture.h"

namespace coretest {

// CoreTest plus an in-process service front, with the state and endpoints the derived fixture
// names, as the transport; a window for the screen.
class ServiceScreenTest : public CoreTest {
 protected:
  virtual base::Json serviceState() const = 0;
  virtual void installEndpoints(service::Service& service) const = 0;

  void SetUp() override {
    CoreTest::SetUp();
    service_ = std::make_shared<service::Service>(serviceState());
    installEndpoints(*service_);
    front_ = std::make_shared<service::InProcessTransport>(service_);
    net::setTransport(front_);
  }
  void TearDown() override {
    window_.reset();
    loop().runUntilIdle();
    CoreTest::TearDown();
  }

  std::shared_ptr<service::Service> service_;
  std::shared_ptr<service::InProcessTransport> front_;
  std::shared_ptr<ui::Window> window_;
};

}  // namespace coretest

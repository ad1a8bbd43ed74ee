/*
 * Tests net::detach, which hands a request's handle to its transport so that the request runs to
 * its end without the caller holding it. Concepts with static_asserts pin which fields each
 * request type has. CountingTransport answers on the main loop after a set delay and counts its
 * live handles through a shared counter, so the tests can see when a detached handle is released.
 * The manual clock lets them step time exactly. A last test drives the in-process transport with
 * one scripted answer and one scripted failure.
 */
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "platform/net/http_client.h"
#include "service/in_process_transport.h"
#include "tests/support/test_env.h"

namespace {

// What a request carries is in its type: a GET has no body, a POST no file to save to.
template <class R>
concept HasBody = requires(R r) { r.body; };
// Each concept holds when the member expression compiles, so the asserts stop the build if a field
// moves between the request types.
template <class R>
concept HasSaveToFile = requires(R r) { r.saveToFile; };
static_assert(!HasBody<net::GetRequest> && HasSaveToFile<net::GetRequest>);
static_assert(HasBody<net::PostRequest> && !HasSaveToFile<net::PostRequest>);

// A transport of the test's own: answers each request `delay` seconds later
// (never, when negative) and counts the handles it has given out and not yet
// had back.
class CountingTransport final : public net::Transport {
 public:
  double delay = 1.0;
  // Shared with every handle, so the count stays readable after the transport is gone.
  std::shared_ptr<int> live = std::make_shared<int>(0);

 protected:
  net::Handle start(net::Request, net::Completion done) override {
    struct Handle final : net::RequestHandle {
      std::shared_ptr<int> live;
      base::TaskId task = 0;
      // Destroying a handle counts it out and cancels its pending answer, so a handle dropped
      // before its delay never calls done.
      ~Handle() override {
        --*live;
        base::RunLoop::main().cancel(task);
      }
    };
    auto handle = std::make_unique<Handle>();
    handle->live = live;
    ++*live;
    // A negative delay posts nothing, and the request stays open until its handle is destroyed.
    if (delay >= 0) {
      handle->task = base::postDelayed(delay, [done] {
        net::Response r;
        r.status = 200;
        done(r);
      });
    }
    return handle;
  }
};

class DetachTest : public testsupport::ManualClockTest {};

TEST_F(DetachTest, DetachedRequestsOfAnyTransportRunToTheirEndAndAreReleased) {
  auto transport = std::make_shared<CountingTransport>();
  int runs = 0;
  net::detach(transport->send(net::GetRequest{"http://x.test/a", 5.0, ""}, [&](net::Response) { ++runs; }));
  net::detach(transport->send(net::PostRequest{"http://x.test/b", "text/plain", "b", {}, 5.0},
                              [&](net::Response) { ++runs; }));
  EXPECT_EQ(transport->detachedCount(), 2u);
  // Halfway through the 1 s delay, both requests are still held.
  loop().fastForwardBy(0.5);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(*transport->live, 2);
  loop().fastForwardBy(0.5);
  // Once the delay is reached, runUntilIdle drains whatever is left on the loop before the counts
  // are checked.
  loop().runUntilIdle();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(transport->detachedCount(), 0u);
  EXPECT_EQ(*transport->live, 0) << "a detached request is let go once it has completed";

  // Detaching one that has completed already lets it go at once.
  auto handle = transport->send(net::GetRequest{"http://x.test/c", 5.0, ""}, [&](net::Response) { ++runs; });
  loop().fastForwardBy(1.0);
  EXPECT_EQ(runs, 3);
  // The answer has already run, so detaching releases the handle at once instead of keeping it.
  net::detach(std::move(handle));
  EXPECT_EQ(*transport->live, 0);
  EXPECT_EQ(transport->detachedCount(), 0u);

  // A handle that holds no request is simply dropped.
  net::detach(std::make_unique<net::RequestHandle>());
  net::detach(nullptr);
}

TEST_F(DetachTest, ATransportThatGoesTakesItsDetachedRequests) {
  auto transport = std::make_shared<CountingTransport>();
  transport->delay = -1;  // never answers
  const auto live = transport->live;
  int runs = 0;
  net::detach(transport->send(net::GetRequest{"http://x.test/a", 5.0, ""}, [&](net::Response) { ++runs; }));
  EXPECT_EQ(*live, 1);
  // Dropping the last reference to the transport destroys its detached handle at once, and that
  // request never answers.
  transport.reset();
  EXPECT_EQ(*live, 0);
  loop().fastForwardBy(100.0);
  EXPECT_EQ(runs, 0);
}

TEST_F(DetachTest, InProcessTransportDetachedRequestsComplete) {
  auto core = std::make_shared<service::Service>(base::Json::parse(R"({"users":[{"uid":"1","tips":["hi"]}]})"));
  auto transport = std::make_shared<service::InProcessTransport>(core);
  net::setTransport(transport);
  // The two scripts are used one per request: one is served after 5 s, the other fails with
  // "reset" after 2 s.
  transport->scriptOnce("finishtips.action", service::Script::serve(5.0));
  transport->scriptOnce("finishtips.action", service::Script::fail("reset", 2.0));
  int answers = 0, failures = 0;
  for (int i = 0; i < 2; ++i) {
    net::detach(net::postForm(
        "http://svc.test/finishtips.action", {{"uid", "1"}}, [&](const base::Json&) { ++answers; },
        [&](const std::string&) { ++failures; }));
  }
  EXPECT_EQ(transport->detachedCount(), 2u);
  EXPECT_EQ(transport->inFlight(), 2u);
  // At 2 s the failure has run and its request is released; the served one stays in flight until 5
  // s.
  loop().fastForwardBy(2.0);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(transport->detachedCount(), 1u);
  loop().fastForwardBy(3.0);
  loop().runUntilIdle();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(transport->detachedCount(), 0u);
  EXPECT_EQ(transport->inFlight(), 0u);
  net::setTransport(nullptr);
}

}  // namespace

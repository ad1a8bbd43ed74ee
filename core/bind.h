#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <utility>

// Handlers that call a member function of a screen (or any object held by shared_ptr).
//
//   ServiceRequest::send(..., bindWeak(weakSelf(), &TaskListViewCtrl::onListAnswer), ...);
//   retry_.failed(bindWeak(weakSelf(), &TaskListViewCtrl::loadData));
//   ServiceRequest::send(..., bindStrong(self(), &QuestionViewCtrl::onAnswer), ...);
//
// bindWeak: the handler does nothing once the object has gone (the object's lifetime is its
// owner's business). bindStrong: the handler keeps the object alive until the handler itself
// is dropped — for requests whose answer must be handled even after the screen has left.
// The handler takes the member function's own parameters. A callable in place of the member
// function gets the object first: bindWeak(weakSelf(), [](TaskListViewCtrl& self) { ... }).

namespace bindetail {

template <class T, class F>
struct WeakCall {
  std::weak_ptr<T> object;
  F f;
  template <class... A>
    requires std::invocable<const F&, T&, A...>
  void operator()(A&&... args) const {
    if (auto self = object.lock()) std::invoke(f, *self, std::forward<A>(args)...);
  }
};

template <class T, class F>
struct StrongCall {
  std::shared_ptr<T> object;
  F f;
  template <class... A>
    requires std::invocable<const F&, T&, A...>
  decltype(auto) operator()(A&&... args) const {
    return std::invoke(f, *object, std::forward<A>(args)...);
  }
};

}  // namespace bindetail

template <class T, class F>
auto bindWeak(std::weak_ptr<T> object, F f) {
  return bindetail::WeakCall<T, F>{std::move(object), std::move(f)};
}

template <class T, class F>
auto bindWeak(const std::shared_ptr<T>& object, F f) {
  return bindWeak(std::weak_ptr<T>(object), std::move(f));
}

template <class T, class F>
auto bindStrong(std::shared_ptr<T> object, F f) {
  return bindetail::StrongCall<T, F>{std::move(object), std::move(f)};
}

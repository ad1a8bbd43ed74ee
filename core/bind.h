#pragma once

#include <memory>
#include <type_traits>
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

template <class T, class Method>
struct WeakCall;

template <class T, class C, class R, class... Args>
struct WeakCall<T, R (C::*)(Args...)> {
  std::weak_ptr<T> object;
  R (C::*method)(Args...);
  void operator()(Args... args) const {
    if (auto self = object.lock()) ((*self).*method)(std::forward<Args>(args)...);
  }
};

template <class T, class Method>
struct StrongCall;

template <class T, class C, class R, class... Args>
struct StrongCall<T, R (C::*)(Args...)> {
  std::shared_ptr<T> object;
  R (C::*method)(Args...);
  R operator()(Args... args) const { return ((*object).*method)(std::forward<Args>(args)...); }
};

template <class T, class F>
struct WeakInvoke {
  std::weak_ptr<T> object;
  F f;
  template <class... A>
  void operator()(A&&... args) const {
    if (auto self = object.lock()) f(*self, std::forward<A>(args)...);
  }
};

template <class T, class F>
struct StrongInvoke {
  std::shared_ptr<T> object;
  F f;
  template <class... A>
  decltype(auto) operator()(A&&... args) const {
    return f(*object, std::forward<A>(args)...);
  }
};

}  // namespace bindetail

template <class T, class C, class R, class... Args>
  requires std::is_base_of_v<C, T>
auto bindWeak(std::weak_ptr<T> object, R (C::*method)(Args...)) {
  return bindetail::WeakCall<T, R (C::*)(Args...)>{std::move(object), method};
}

template <class T, class C, class R, class... Args>
  requires std::is_base_of_v<C, T>
auto bindWeak(const std::shared_ptr<T>& object, R (C::*method)(Args...)) {
  return bindWeak(std::weak_ptr<T>(object), method);
}

template <class T, class C, class R, class... Args>
  requires std::is_base_of_v<C, T>
auto bindStrong(std::shared_ptr<T> object, R (C::*method)(Args...)) {
  return bindetail::StrongCall<T, R (C::*)(Args...)>{std::move(object), method};
}

template <class T, class F>
  requires(!std::is_member_function_pointer_v<F>)
auto bindWeak(std::weak_ptr<T> object, F f) {
  return bindetail::WeakInvoke<T, F>{std::move(object), std::move(f)};
}

template <class T, class F>
  requires(!std::is_member_function_pointer_v<F>)
auto bindWeak(const std::shared_ptr<T>& object, F f) {
  return bindWeak(std::weak_ptr<T>(object), std::move(f));
}

template <class T, class F>
  requires(!std::is_member_function_pointer_v<F>)
auto bindStrong(std::shared_ptr<T> object, F f) {
  return bindetail::StrongInvoke<T, F>{std::move(object), std::move(f)};
}

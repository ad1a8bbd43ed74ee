#pragma once

#include <memory>
#include <utility>

// The shared pointer of an object that a shared pointer holds (a view handed over by
// reference, say), under the object's own type. The object's root class derives from
// std::enable_shared_from_this, as ui::View and ui::ViewController do.
template <class T>
std::shared_ptr<T> sharedFrom(T& object) {
  return std::shared_ptr<T>(object.shared_from_this(), &object);
}

// A screen, popup or cell that is made only by its factory and hands itself to the handlers it
// starts. Mixed into a class whose root derives from std::enable_shared_from_this:
//
//   class TaskListViewCtrl : public ui::ViewController, public FactoryMade<TaskListViewCtrl> {
//    public:
//     static std::shared_ptr<TaskListViewCtrl> initWithNibName(std::string nibName);
//     TaskListViewCtrl(PassKey, std::string nibName);  // public for make_shared only
//   };
//
//   std::shared_ptr<TaskListViewCtrl> TaskListViewCtrl::initWithNibName(std::string nibName) {
//     auto screen = create(std::move(nibName));
//     ...  // the set-up every screen in use has had
//     return screen;
//   }
//
// The class keeps its named factory; the key its constructor takes comes only from create(),
// so no object of the class exists that has not been through that factory.
template <class Self>
class FactoryMade {
 protected:
  class PassKey {
    friend class FactoryMade;
    PassKey() = default;
  };

  // A new object, its constructor given the key and `args`.
  template <class... Args>
  static std::shared_ptr<Self> create(Args&&... args) {
    return std::make_shared<Self>(PassKey(), std::forward<Args>(args)...);
  }

  // This object, held (self) or not (weakSelf); valid once the factory has made it.
  std::shared_ptr<Self> self() { return sharedFrom(static_cast<Self&>(*this)); }
  std::weak_ptr<Self> weakSelf() { return self(); }

  FactoryMade() = default;
  ~FactoryMade() = default;
};

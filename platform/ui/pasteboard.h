#pragma once

#include <optional>
#include <string>

namespace ui {

// The general pasteboard: one text shared by every application.
class Pasteboard {
 public:
  static Pasteboard& general();
  std::optional<std::string> string() const { return text_; }
  void setString(std::string text) { text_ = std::move(text); }
  void reset() { text_.reset(); }

 private:
  std::optional<std::string> text_;
};

}  // namespace ui

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/net/transport.h"
#include "platform/ui/view.h"

namespace ui {

class WebView;

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual bool shouldStartLoad(WebView& w, const std::string& url) {
    (void)w, (void)url;
    return true;
  }
  virtual void webViewDidStartLoad(WebView& w) { (void)w; }
  virtual void webViewDidFinishLoad(WebView& w) { (void)w; }
  virtual void didFailLoadWithError(WebView& w, const std::string& error) { (void)w, (void)error; }
};

// A page view: loads a URL with a GET through the client's transport and keeps the
// page's body, its <title> and its visible text (tags, scripts and styles dropped,
// entities decoded for the common ones, white space collapsed).
// Only http and https addresses load; anything else fails with an error.
class WebView : public View {
 public:
  using View::View;
  static constexpr double kTimeout = 60.0;

  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }

  void loadRequest(const std::string& url);
  void reload();
  void stopLoading();
  bool canGoBack() const { return history_.size() > 1; }
  void goBack();
  bool isLoading() const { return handle_ != nullptr; }

  const std::string& url() const { return url_; }  // the page shown (or loading)
  const std::string& body() const { return body_; }
  const std::string& pageTitle() const { return title_; }
  const std::string& pageText() const { return text_; }

  std::string renderLine() const override;

  // Text helpers (public for tests): the <title> of a page and its visible text.
  static std::string extractTitle(const std::string& html);
  static std::string extractText(const std::string& html);

 private:
  void start(const std::string& url, bool addToHistory);
  std::weak_ptr<WebViewDelegate> delegate_;
  std::string url_, body_, title_, text_;
  std::vector<std::string> history_;
  net::Handle handle_;
};

}  // namespace ui

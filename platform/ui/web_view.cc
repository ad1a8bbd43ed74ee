/*
 * Loads pages for WebView and reduces their HTML to a title and plain text. loadRequest, reload
 * and goBack all go through start. start asks the delegate, records the URL, and either sends a
 * GET or, for a URL that fails the check, posts a failure on the loop. A reply that arrives while
 * the view is alive clears handle_, then reports an error or stores body, title and text. A
 * non-null handle_ is what isLoading reports, and resetting it is how stopLoading and a new start
 * cancel a load.
 */
#include "platform/ui/web_view.h"

#include <algorithm>
#include <cctype>

#include "platform/base/run_loop.h"

namespace ui {

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool loadableURL(const std::string& url) {
  std::string l = lower(url.substr(0, 8));
  bool scheme = l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0;
  if (!scheme || url.size() > 8192) return false;
  // Any space, control character or DEL anywhere in the URL rejects it.
  return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

std::string collapse(const std::string& s) {
  std::string out;
  bool space = false;
  for (unsigned char c : s) {
    if (std::isspace(c)) {
      // Leading white space is dropped, and a run becomes one space only when another character
      // follows, so "  a \n b " becomes "a b".
      space = !out.empty();
      continue;
    }
    if (space) out.push_back(' ');
    space = false;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

std::string decodeEntities(const std::string& s) {
  static const std::pair<const char*, const char*> table[] = {{"&amp;", "&"},   {"&lt;", "<"},  {"&gt;", ">"},
                                                              {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    bool hit = false;
    // Unknown entities stay as written, and matched text is consumed whole, so "&amp;lt;" gives
    // "&lt;" rather than "<".
    if (s[i] == '&')
      for (auto& [from, to] : table) {
        std::size_t n = std::char_traits<char>::length(from);
        if (s.compare(i, n, from) == 0) {
          out += to;
          i += n;
          hit = true;
          break;
        }
      }
    if (!hit) out.push_back(s[i++]);
  }
  return out;
}

}  // namespace

std::string WebView::extractTitle(const std::string& html) {
  // Tags are found in the lowercased copy but the title is cut from the original to keep its case;
  // positions match because lowercasing keeps each byte in place.
  std::string l = lower(html);
  auto open = l.find("<title");
  if (open == std::string::npos) return {};
  auto start = l.find('>', open);
  if (start == std::string::npos) return {};
  auto end = l.find("</title", start);
  if (end == std::string::npos) return {};
  return collapse(decodeEntities(html.substr(start + 1, end - start - 1)));
}

std::string WebView::extractText(const std::string& html) {
  std::string l = lower(html);
  std::string out;
  std::size_t i = 0;
  while (i < html.size()) {
    if (html[i] != '<') {
      out.push_back(html[i++]);
      continue;
    }
    // Skip whole elements whose content is not shown.
    bool skipped = false;
    // The name must be followed by '>' or white space, so "<header" is not taken for head.
    for (const char* tag : {"script", "style", "title", "head"}) {
      std::string o = std::string("<") + tag;
      if (l.compare(i, o.size(), o) == 0 && i + o.size() < l.size() &&
          (l[i + o.size()] == '>' || std::isspace(static_cast<unsigned char>(l[i + o.size()])))) {
        auto close = l.find(std::string("</") + tag, i);
        auto gt = close == std::string::npos ? std::string::npos : l.find('>', close);
        // An element that is never closed hides the rest of the page.
        i = gt == std::string::npos ? html.size() : gt + 1;
        skipped = true;
        break;
      }
    }
    if (skipped) continue;
    auto gt = html.find('>', i);
    i = gt == std::string::npos ? html.size() : gt + 1;
    // Each other tag becomes a space, so "<p>a</p><p>b</p>" yields " a   b ", which collapses to
    // "a b".
    out.push_back(' ');
  }
  return collapse(decodeEntities(out));
}

void WebView::loadRequest(const std::string& url) { start(url, true); }

void WebView::reload() {
  // Reloading the current page adds no history entry.
  if (!url_.empty()) start(url_, false);
}

void WebView::stopLoading() { handle_.reset(); }

void WebView::goBack() {
  if (!canGoBack()) return;
  history_.pop_back();
  // The current entry is popped and the previous one is loaded without being pushed again.
  start(history_.back(), false);
}

void WebView::start(const std::string& url, bool addToHistory) {
  // A delegate veto leaves the current load, URL and history untouched.
  if (auto d = delegate(); d && !d->shouldStartLoad(*this, url)) return;
  handle_.reset();
  url_ = url;
  // The same URL loaded twice in a row is recorded once.
  if (addToHistory && (history_.empty() || history_.back() != url)) history_.push_back(url);
  auto self = std::static_pointer_cast<WebView>(shared_from_this());
  std::weak_ptr<WebView> weak = self;
  if (auto d = delegate()) d->webViewDidStartLoad(*this);
  if (!loadableURL(url)) {
    // Report on the loop, as a transfer would.
    handle_ = std::make_unique<net::RequestHandle>();
    base::post([weak] {
      auto w = weak.lock();
      if (!w || !w->handle_) return;
      w->handle_.reset();
      if (auto d = w->delegate()) d->didFailLoadWithError(*w, "unsupported URL");
    });
    return;
  }
  net::GetRequest req;
  req.url = url;
  req.timeoutSeconds = kTimeout;
  handle_ = net::transport().send(std::move(req), [weak](net::Response r) {
    auto w = weak.lock();
    if (!w) return;
    w->handle_.reset();
    std::string error = r.error;
    // A reply with no error but a status outside 200–299, such as 404, fails with "HTTP status
    // 404".
    if (error.empty() && (r.status < 200 || r.status > 299)) error = "HTTP status " + std::to_string(r.status);
    if (!error.empty()) {
      if (auto d = w->delegate()) d->didFailLoadWithError(*w, error);
      return;
    }
    // On failure these keep the previous page's values, while url_ already names the new address.
    w->body_ = std::move(r.body);
    w->title_ = extractTitle(w->body_);
    w->text_ = extractText(w->body_);
    if (auto d = w->delegate()) d->webViewDidFinishLoad(*w);
  });
}

std::string WebView::renderLine() const {
  std::string line = "[web]";
  if (!title_.empty()) line += " " + title_;
  if (!text_.empty()) line += " | " + text_;
  if (isLoading()) line += " (loading)";
  return line;
}

}  // namespace ui

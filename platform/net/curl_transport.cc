/*
 * Runs HTTP requests on libcurl's multi interface from the main run loop. start() builds a
 * Transfer around an easy handle, records it in Impl::active keyed by that handle, and returns a
 * CurlHandle that owns it. The loop then calls wait(), which polls, performs and hands each
 * finished or stalled transfer to Impl::finish. finish() takes the transfer out of the multi
 * handle, turns the libcurl result into a Response error, commits or discards a download's
 * temporary file, and posts the completion. A Transfer holds only a weak pointer to Impl, and a
 * posted completion only a weak pointer to the Transfer, so either side may go first.
 */
#include "platform/net/curl_transport.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "platform/base/log.h"
#include "platform/base/settings.h"

namespace net {

namespace {

// Bounds only the connection phase; start() lowers it to the total time-out when that is shorter.
constexpr long kConnectTimeoutMs = 10000;

// Runs curl_global_init once per process, on the first transport built, through a function-local
// static whose initialisation C++ performs once even across threads.
void globalInit() {
  static const bool done = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)done;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

}  // namespace

// Accepts the setting when strtod consumed at least one character and the value is finite and
// positive; e.g. "2.5s" gives 2.5 because trailing text is ignored, while "0", "-1" or "abc" give
// 60.
double defaultTimeout() {
  if (auto text = base::Settings::get("requestTimeout")) {
    char* end = nullptr;
    const double v = std::strtod(text->c_str(), &end);
    if (end != text->c_str() && std::isfinite(v) && v > 0) return v;
  }
  return 60.0;
}

// Takes only a trimmed run of 1 to 18 decimal digits, which always fits in unsigned long long, so
// strtoull cannot overflow; "0", "12k" or an empty value give the 64 MiB default.
std::size_t maxAnswerBytes() {
  if (auto text = base::Settings::get("maxAnswerBytes")) {
    const std::string digits = trim(*text);
    if (!digits.empty() && digits.size() <= 18 &&
        std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) {
      const unsigned long long v = std::strtoull(digits.c_str(), nullptr, 10);
      if (v > 0) return static_cast<std::size_t>(v);
    }
  }
  return kDefaultMaxAnswerBytes;
}

const char* redirectProtocolsFor(std::string_view url) {
  constexpr std::string_view kHttps = "https://";
  const bool https = url.size() >= kHttps.size() && lower(std::string(url.substr(0, kHttps.size()))) == kHttps;
  return https ? "https" : "http,https";
}

// One request in flight (or finished, waiting for its posted completion).
struct Transfer {
  // Weak, so a transfer that outlives its transport does not keep the multi handle alive;
  // detachFromMulti and the destructor then skip curl_multi_remove_handle.
  std::weak_ptr<CurlTransport::Impl> owner;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  // True exactly while the easy handle is in the multi handle; each path that removes it clears
  // the flag, so no handle is removed twice.
  bool inMulti = false;
  Completion done;
  Response response;
  // libcurl writes a detailed message here on failure; finish() appends it to curl_easy_strerror's
  // text when it is not empty.
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // Download to file.
  std::string target;
  std::string tempPath;
  std::FILE* file = nullptr;
  bool writeFailed = false;
  // The answer's body as delivered (decompressed), against its cap.
  std::size_t received = 0;
  // Emplaced in start() before the handle joins the multi handle, so writeBody can dereference it
  // without checking.
  std::optional<AnswerCap> cap;
  bool tooLarge = false;
  // When the last header line or body bytes came (the loop's monotonic time), against the
  // request's stallSeconds.
  double stallSeconds = 0.0;
  // Set at start and on each header line or body chunk; timeToNextStall and finishStalled measure
  // against it.
  double lastHeard = 0.0;
  bool stalled = false;

  ~Transfer();
  void detachFromMulti();
  // Clears both the file and the path, so a second call does nothing.
  void discardTemp() {
    if (file) std::fclose(file);
    file = nullptr;
    if (!tempPath.empty()) ::unlink(tempPath.c_str());
    tempPath.clear();
  }
};

struct CurlTransport::Impl {
  CURLM* multi = nullptr;
  std::map<CURL*, std::shared_ptr<Transfer>> active;

  // Removes every remaining easy handle before the multi handle is cleaned up; Transfers still
  // owned by their CurlHandles then see inMulti false and only free their own easy handles.
  ~Impl() {
    for (auto& [easy, t] : active) {
      curl_multi_remove_handle(multi, easy);
      t->inMulti = false;
    }
    active.clear();
    curl_multi_cleanup(multi);
  }
  void finish(CURL* easy, CURLcode result);
  // Seconds until the first transfer with a stall time-out would stall (a large number when
  // none has one).
  double timeToNextStall(double now) const;
  // Ends every transfer that has received nothing for its stall time-out.
  void finishStalled(double now);
};

// Called from CurlHandle's destructor; when the transport is already gone there is no multi handle
// left, so only the flag changes.
void Transfer::detachFromMulti() {
  if (!inMulti) return;
  inMulti = false;
  if (auto impl = owner.lock()) {
    curl_multi_remove_handle(impl->multi, easy);
    impl->active.erase(easy);  // may drop the last reference other than the caller's
  }
}

// The easy handle leaves the multi handle before it is freed, as libcurl requires; then the header
// list and any unfinished temp file go.
Transfer::~Transfer() {
  if (inMulti) {
    if (auto impl = owner.lock()) curl_multi_remove_handle(impl->multi, easy);
  }
  if (easy) curl_easy_cleanup(easy);
  if (headerList) curl_slist_free_all(headerList);
  discardTemp();
}

namespace {

// The handle the caller holds: dropping it cancels the transfer.
class CurlHandle final : public RequestHandle {
 public:
  explicit CurlHandle(std::shared_ptr<Transfer> t) : transfer_(std::move(t)) {}
  ~CurlHandle() override {
    auto keep = transfer_;
    transfer_.reset();
    if (keep->inMulti) keep->detachFromMulti();
    // `keep` goes here: the easy handle is cleaned up and any posted
    // completion finds nothing to run.
  }

 private:
  std::shared_ptr<Transfer> transfer_;
};

// libcurl's write callback. The cap is checked before counting, so a chunk that would pass the
// limit is refused whole; returning fewer bytes than given makes libcurl fail the transfer, and
// finish() words the error from tooLarge or writeFailed.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (!t->cap->admits(t->received, n)) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->received += n;
  t->lastHeard = base::RunLoop::main().monotonicNow();
  if (t->file) {
    if (std::fwrite(data, 1, n, t->file) != n) {
      t->writeFailed = true;
      return 0;  // aborts the transfer
    }
  } else {
    t->response.body.append(data, n);
  }
  return n;
}

// Each call carries one header line with its CRLF, which trim removes. Names are lowercased so
// lookups such as "location" match any case, and a repeated name keeps its last value. A status
// line starts a fresh map, so after a redirect or 100 Continue only the final response's headers
// remain.
size_t writeHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  t->lastHeard = base::RunLoop::main().monotonicNow();
  std::string line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {
    t->response.headers.clear();  // a new response (after a 100 Continue)
    return n;
  }
  const auto colon = line.find(':');
  if (colon != std::string::npos) {
    t->response.headers[lower(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
  }
  return n;
}

// Runs the transfer's completion later on the loop, never here; the caller's handle owns the
// transfer, so dropping the handle first cancels it.
void postCompletion(const std::shared_ptr<Transfer>& t) {
  // Weak, so when the handle is dropped before the posted task runs, the transfer is gone and
  // nothing is called.
  std::weak_ptr<Transfer> weak = t;
  base::post([weak] {
    auto tr = weak.lock();
    if (!tr || !tr->done) return;
    // The completion is moved out and cleared before it runs, so any later posting for this
    // transfer finds none and returns.
    Completion done = std::move(tr->done);
    tr->done = nullptr;
    done(std::move(tr->response));
  });
}

}  // namespace

// A handle no longer in active, e.g. one already ended by finishStalled or detached by its
// CurlHandle, is ignored. The local shared_ptr keeps the transfer alive through this function
// after the erase.
void CurlTransport::Impl::finish(CURL* easy, CURLcode result) {
  auto it = active.find(easy);
  if (it == active.end()) return;
  std::shared_ptr<Transfer> t = it->second;
  active.erase(it);
  curl_multi_remove_handle(multi, easy);
  t->inMulti = false;

  Response& r = t->response;
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  r.status = static_cast<int>(status);
  char* type = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) r.contentType = type;
  // The first matching cause wins: a stall or a cap overrun reaches here as a generic libcurl
  // failure, so the flags set by finishStalled and writeBody pick the message, and the partial
  // body is dropped.
  if (result != CURLE_OK) {
    if (t->stalled) {
      r.error = stalledError(t->stallSeconds);
      r.body.clear();
    } else if (t->tooLarge) {
      r.error = t->cap->error();
      r.body.clear();
    } else if (t->writeFailed) {
      r.error = "cannot write " + t->target;
    } else if (result == CURLE_UNSUPPORTED_PROTOCOL && r.status >= 300 && r.status <= 399) {
      // libcurl only names the scheme it would not follow.
      const auto location = r.headers.find("location");
      r.error = "redirect refused";
      if (location != r.headers.end()) r.error += " to " + base::excerpt(location->second);
    } else {
      r.error = curl_easy_strerror(result);
      if (t->errorBuffer[0]) r.error += std::string(": ") + t->errorBuffer;
    }
  }

  // A download needs a 2xx status as well; e.g. a 404 that libcurl completed with CURLE_OK becomes
  // "status 404". Only then is the temp file closed and renamed over the target; a failed fclose
  // or rename becomes "cannot save", and every unsaved outcome deletes the temp file.
  if (!t->target.empty()) {
    bool saved = false;
    if (r.ok() && (r.status < 200 || r.status > 299)) r.error = "status " + std::to_string(r.status);
    if (r.ok() && t->file) {
      const bool closed = std::fclose(t->file) == 0;
      t->file = nullptr;
      std::error_code ec;
      if (closed) std::filesystem::rename(t->tempPath, t->target, ec);
      if (closed && !ec) {
        t->tempPath.clear();
        saved = true;
      } else {
        r.error = "cannot save " + t->target + (ec ? ": " + ec.message() : std::string());
      }
    }
    if (!saved) t->discardTemp();
  }

  postCompletion(t);
}

// globalInit has to run before curl_multi_init.
CurlTransport::CurlTransport() : impl_(std::make_shared<Impl>()) {
  globalInit();
  impl_->multi = curl_multi_init();
}

// The IoWaiter base unregisters the transport from its loop.
CurlTransport::~CurlTransport() = default;

bool CurlTransport::busy() const { return !impl_->active.empty(); }

// Every failure before the handle joins the multi handle goes through failSoon, so the caller
// still gets a handle and the completion still runs later on the loop with response.error set,
// never inside start().
Handle CurlTransport::start(Request request, Completion done) {
  auto t = std::make_shared<Transfer>();
  t->owner = impl_;
  t->done = std::move(done);
  auto failSoon = [&](std::string why) -> Handle {
    t->response.error = std::move(why);
    postCompletion(t);
    return std::make_unique<CurlHandle>(t);
  };

  t->easy = curl_easy_init();
  if (!t->easy) return failSoon("cannot create a transfer");
  CURL* e = t->easy;
  const auto* get = std::get_if<GetRequest>(&request);
  const auto* post = std::get_if<PostRequest>(&request);
  const std::string& url = urlOf(request);
  t->cap.emplace(request);
  // Only a GET can have a stall time-out; a non-positive or non-finite value leaves 0, which turns
  // the stall checks off for this transfer.
  if (get && get->stallSeconds > 0 && std::isfinite(get->stallSeconds)) t->stallSeconds = get->stallSeconds;

  double timeout = timeoutOf(request);
  if (!std::isfinite(timeout) || timeout <= 0) timeout = defaultTimeout();
  // Capped at one day before the conversion to milliseconds, so the long stays in range; e.g. 1e9
  // seconds becomes 86400000 ms.
  const long timeoutMs = static_cast<long>(std::min(timeout, 86400.0) * 1000.0);

  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::min(kConnectTimeoutMs, timeoutMs));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, writeHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  // An empty string makes libcurl offer every encoding it supports and decode the answer, so
  // writeBody counts decompressed bytes.
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");

  // An empty Expect header stops libcurl from adding "Expect: 100-continue" to POST requests.
  t->headerList = curl_slist_append(t->headerList, "Expect:");
  if (get) {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocolsFor(url));
  } else {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // A connection of its own, closed afterwards: libcurl re-sends a request
    // by itself only over a reused connection that died.
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post->body.size()));
    // COPYPOSTFIELDS copies the body into the easy handle, so the request may go after start();
    // the size is set first, so a body holding NUL bytes is sent in full.
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, post->body.c_str());
    if (!post->contentType.empty()) {
      t->headerList = curl_slist_append(t->headerList, ("Content-Type: " + post->contentType).c_str());
    }
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

  // The temp file is a hidden ".<name>.part-XXXXXX" in the target's own directory, so the final
  // rename stays within one file system; e.g. "dl/a.zip" gets "dl/.a.zip.part-" plus six
  // characters chosen by mkstemp.
  if (get && !get->saveToFile.empty()) {
    namespace fs = std::filesystem;
    const fs::path target(get->saveToFile);
    t->target = target.string();
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    std::string tempName = ".";
    tempName += target.filename().string();
    tempName += ".part-XXXXXX";
    std::string pattern = (dir / tempName).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return failSoon("cannot write " + t->target + ": " + std::strerror(errno));
    t->tempPath = pattern;
    t->file = ::fdopen(fd, "wb");
    if (!t->file) {
      ::close(fd);
      return failSoon("cannot write " + t->target);
    }
  }

  // The transfer joins active and the loop's waiters only after every option is set; lastHeard
  // starts now, so a stall is measured from the start.
  if (curl_multi_add_handle(impl_->multi, e) != CURLM_OK) return failSoon("cannot start the transfer");
  t->lastHeard = base::RunLoop::main().monotonicNow();
  t->inMulti = true;
  impl_->active.emplace(e, t);
  base::RunLoop::main().addIoWaiter(this);
  return std::make_unique<CurlHandle>(t);
}

// E.g. stallSeconds 30, last heard 25 s ago, gives 5; an overdue transfer gives 0, and with no
// stall time-outs the result is one hour, the same bound wait() clamps to.
double CurlTransport::Impl::timeToNextStall(double now) const {
  double next = 3600.0;
  for (const auto& [easy, t] : active) {
    if (t->stallSeconds > 0) next = std::min(next, std::max(0.0, t->lastHeard + t->stallSeconds - now));
  }
  return next;
}

// Handles are collected first because finish() erases from active, which would invalidate the
// iteration.
void CurlTransport::Impl::finishStalled(double now) {
  std::vector<CURL*> stalled;
  for (const auto& [easy, t] : active) {
    if (t->stallSeconds > 0 && now - t->lastHeard >= t->stallSeconds) stalled.push_back(easy);
  }
  for (CURL* easy : stalled) {
    active.at(easy)->stalled = true;
    finish(easy, CURLE_OPERATION_TIMEDOUT);
  }
}

// One turn of the loop's I/O: blocks for at most `seconds`, rounded up to whole milliseconds and
// clamped to an hour, then lets libcurl progress, finishes completed transfers, and last ends
// stalled ones against a fresh monotonic time.
void CurlTransport::wait(double seconds) {
  if (impl_->active.empty()) return;
  auto& loop = base::RunLoop::main();
  // Woken in time to end a transfer that stalls meanwhile.
  seconds = std::min(seconds, impl_->timeToNextStall(loop.monotonicNow()));
  const int ms = static_cast<int>(std::ceil(std::clamp(seconds, 0.0, 3600.0) * 1000.0));
  int fds = 0;
  curl_multi_poll(impl_->multi, nullptr, 0, ms, &fds);
  int running = 0;
  curl_multi_perform(impl_->multi, &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
    if (msg->msg == CURLMSG_DONE) impl_->finish(msg->easy_handle, msg->data.result);
  }
  impl_->finishStalled(loop.monotonicNow());
}

}  // namespace net

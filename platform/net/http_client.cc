/*
 * Convenience requests on the installed transport: postForm sends an encoded form and routes the
 * checked JSON answer to one of two handlers, while download saves a GET's body to a file and
 * passes the response on unchanged.
 */
#include "platform/net/http_client.h"

#include <string>
#include <utility>

#include "platform/net/curl_transport.h"

namespace net {

Handle postForm(const std::string& url, const Fields& fields, JsonSuccess ok, Failure fail, double timeoutSeconds) {
  PostRequest request;
  request.url = url;
  request.contentType = kFormContentType;
  request.body = encodeForm(fields);
  request.fields = fields;
  // The default is resolved here, so the transport always sees a positive time-out.
  request.timeoutSeconds = timeoutSeconds > 0 ? timeoutSeconds : defaultTimeout();
  return transport().send(std::move(request), [ok = std::move(ok), fail = std::move(fail)](Response r) {
    std::string error;
    // Any transfer failure, bad status, content type or JSON reaches fail with checkAnswer's
    // message.
    base::Value answer = checkAnswer(r, &error);
    std::string().swap(r.body);  // read: only the answer is kept while the handler runs
    if (answer) {
      if (ok) ok(std::move(*answer));
    } else if (fail) {
      fail(error);
    }
  });
}

Handle download(const std::string& url, const std::string& path, double timeoutSeconds,
                std::function<void(const Response&)> done, std::size_t maxBytes, double stallSeconds) {
  GetRequest request;
  request.url = url;
  request.saveToFile = path;
  request.maxBytes = maxBytes;
  request.stallSeconds = stallSeconds;
  request.timeoutSeconds = timeoutSeconds > 0 ? timeoutSeconds : defaultTimeout();
  // An empty `done` still lets the transfer run; its response is simply dropped.
  return transport().send(std::move(request), [done = std::move(done)](Response r) {
    if (done) done(r);
  });
}

}  // namespace net

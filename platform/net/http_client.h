#pragma once

#include <functional>
#include <string>

#include "platform/base/json.h"
#include "platform/net/percent.h"
#include "platform/net/transport.h"

namespace net {

inline constexpr const char* kFormContentType = "application/x-www-form-urlencoded; charset=utf-8";

// The form body of a field set: pairs sorted by name in plain character-code
// order, UTF-8 percent-encoded (":/?&=;+!@#$()',*" always escaped, a space as
// "%20", "[", "]" and "." left as they are in names), a field without a value
// as its bare name. Names are encoded with kept::formName, values with
// kept::formValue.
std::string encodeForm(const Fields& fields);

// The answer is the handler's own: it may keep parts of it or take them apart (a handler that
// only reads it takes a const reference).
using JsonSuccess = std::function<void(base::Json&& answer)>;
using Failure = std::function<void(const std::string& error)>;

// Checks a finished transfer: status 200-299, content type application/json,
// text/json or text/javascript, and a JSON body. Answers the parsed JSON, or
// absent with `error` saying why.
base::Value checkAnswer(const Response& response, std::string* error);

// Posts a field set as a form to `url`; exactly one of the handlers runs later
// on the main loop, unless the handle is dropped first. A timeout of 0 (or
// less) takes the configured default (Settings "requestTimeout", else 60 s).
Handle postForm(const std::string& url, const Fields& fields, JsonSuccess ok, Failure fail,
                double timeoutSeconds = 0.0);

// A plain GET that saves the body to `path` (written through a temporary file,
// then renamed). `done` gets the response (its body empty) or the failure; a
// status outside 200-299 counts as a failure and leaves no file. A `maxBytes`
// other than 0 bounds the body (GetRequest::maxBytes); a positive `stallSeconds`
// ends a transfer that receives nothing for that long (GetRequest::stallSeconds).
Handle download(const std::string& url, const std::string& path, double timeoutSeconds,
                std::function<void(const Response&)> done, std::size_t maxBytes = 0, double stallSeconds = 0.0);

}  // namespace net

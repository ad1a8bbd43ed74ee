/*
 * Checks net::checkAnswer, which turns a transport's Response into either a parsed JSON value or
 * an error text written through its second argument. A table drives status, content type, body and
 * transfer error through it. Accepted rows must parse to the same value as the body and leave the
 * error empty. Refused rows must give no value and an exact message. Two more tests require that
 * malformed bodies give errors starting with "invalid JSON: ", and that errors quoting the answer
 * stay short even when the answer is a megabyte.
 */
#include <gtest/gtest.h>

#include "platform/net/http_client.h"

namespace {

struct AnswerCase {
  const char* label;
  int status;
  const char* contentType;
  const char* body;
  const char* transferError;
  const char* expectedError;  // nullptr: accepted
};

// The rows expect statuses 200 to 299 to pass, with 199 and 300 refused. The content type is
// matched without regard to case and before any ';' parameters, and "application/jsonp" does not
// pass on its prefix alone.
TEST(CheckAnswerTest, Table) {
  const AnswerCase cases[] = {
      {"plain JSON", 200, "application/json", R"({"errMsg":""})", "", nullptr},
      {"with charset", 200, "application/json; charset=utf-8", "{}", "", nullptr},
      {"case-insensitive type", 201, "Application/JSON;Charset=UTF-8", "[]", "", nullptr},
      {"text/json", 299, "text/json", "[1]", "", nullptr},
      {"text/javascript", 200, "text/javascript", "\"x\"", "", nullptr},
      {"status 500", 500, "application/json", "{}", "", "status 500"},
      {"status 199", 199, "application/json", "{}", "", "status 199"},
      {"status 300", 300, "application/json", "{}", "", "status 300"},
      {"html", 200, "text/html; charset=utf-8", "<html>", "", "unacceptable content type text/html"},
      {"no content type", 200, "", "{}", "", "unacceptable content type (none)"},
      {"similar type", 200, "application/jsonp", "{}", "", "unacceptable content type application/jsonp"},
      {"transfer failed", 0, "", "", "Timeout was reached", "Timeout was reached"},
  };
  for (const auto& c : cases) {
    net::Response r;
    r.status = c.status;
    r.contentType = c.contentType;
    r.body = c.body;
    // In the last row the transfer error comes back unchanged as the error, even though status and
    // type are empty.
    r.error = c.transferError;
    // Seeded with a non-empty value, so the accepted rows prove that checkAnswer clears the error
    // rather than leaving it untouched.
    std::string error = "stale";
    base::Value v = net::checkAnswer(r, &error);
    if (c.expectedError) {
      EXPECT_FALSE(v.has_value()) << c.label;
      EXPECT_EQ(error, c.expectedError) << c.label;
    } else {
      ASSERT_TRUE(v.has_value()) << c.label;
      EXPECT_EQ(*v, base::Json::parse(c.body)) << c.label;
      EXPECT_EQ(error, "") << c.label;
    }
  }
}

TEST(CheckAnswerTest, InvalidJsonSaysWhy) {
  // Empty, truncated, plain text, and two complete objects in a row; the last shows that content
  // after one whole value is refused.
  for (const char* body : {"", "{\"errMsg\": ", "not json", "{}{}"}) {
    net::Response r;
    r.status = 200;
    r.contentType = "application/json";
    r.body = body;
    std::string error;
    EXPECT_FALSE(net::checkAnswer(r, &error).has_value()) << body;
    // rfind at position 0 is a prefix test: it returns 0 only when the error starts with the text.
    EXPECT_EQ(error.rfind("invalid JSON: ", 0), 0u) << error;
  }
}

// What comes from the answer and may be long (a refused token, a content type) is named by its
// first 64 bytes at most: the error goes into a log line at every attempt.
TEST(CheckAnswerTest, AnErrorNamesTheStartOfWhatTheAnswerSent) {
  // 1 << 20 = 1048576 digits, far past what a double holds and far past anything a log line should
  // carry.
  const std::string digits(1 << 20, '7');
  // "text/" plus 59 sevens makes the 64 bytes kept before the ellipsis; the overflow case quotes
  // 64 digits.
  const struct {
    const char* label;
    std::string contentType;
    std::string body;
    std::string shown;
  } cases[] = {
      {"a number past a double", "application/json", "{\"total\":" + digits + "}",
       "invalid JSON: [json.exception.out_of_range.406] number overflow parsing '" + std::string(64, '7') + "…"},
      {"a text never closed", "application/json", "{\"errMsg\":\"" + digits,
       "invalid JSON: JSON text ends inside a text that opens at offset 10"},
      {"a long content type", "text/" + digits, "{}", "unacceptable content type text/" + std::string(59, '7') + "…"},
  };
  for (const auto& c : cases) {
    net::Response r;
    r.status = 200;
    r.contentType = c.contentType;
    r.body = c.body;
    std::string error;
    EXPECT_FALSE(net::checkAnswer(r, &error).has_value()) << c.label;
    // find must return 0, so the expected text is the very start of the error; the failure message
    // prints at most 300 bytes of it.
    EXPECT_EQ(error.find(c.shown), 0u) << c.label << ": " << error.substr(0, 300);
    EXPECT_LT(error.size(), 300u) << c.label;
  }
}

}  // namespace

#pragma once

#include <string>

// The digest of the service's signatures.
class MyMD5 {
 public:
  // MD5 of the text's UTF-8 bytes up to (not including) the first NUL, as 32
  // lower-case hexadecimal digits.
  static std::string md5(const std::string& text);
};

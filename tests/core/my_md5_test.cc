/*
 * Checks MyMD5::md5 against fixed digests. Each result is 32 lowercase hex digits, and input is
 * read only up to its first NUL byte, so "abc\0def" hashes as "abc" and "\0abc" hashes as the
 * empty text.
 */
#include "core/my_md5.h"

#include <gtest/gtest.h>

#include <string>

TEST(MyMD5, KnownVectorsLowerCaseAndCutAtNul) {
  struct Case {
    std::string in;
    const char* out;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {"拓币", "a245cde7b2c55a68aa9f6a81deb08754"},
      {std::string("abc\0def", 7), "900150983cd24fb0d6963f7d28e17f72"},  // ends at the NUL
      {std::string("\0abc", 4), "d41d8cd98f00b204e9800998ecf8427e"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MyMD5::md5(c.in), c.out) << c.in;
  }
}

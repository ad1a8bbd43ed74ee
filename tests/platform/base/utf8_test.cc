#include "platform/base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/base/utf8_cases.h"

namespace {

TEST(Utf8Test, EachIllFormedPieceReadsAsOneReplacementCharacter) {
  for (const auto& c : utf8cases::cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(base::codePoints(c.bytes), c.codePoints);
    EXPECT_EQ(base::codePointCount(c.bytes), c.codePoints.size());
    EXPECT_EQ(base::utf16Length(c.bytes), utf8cases::utf16Length(c));
    EXPECT_EQ(base::isValidUtf8(c.bytes), c.wellFormed);

    // Character by character: the pieces cover the text, each reads as one code point, and
    // a sound one from 0x80 up is what the sequence-length check accepts.
    std::size_t at = 0, k = 0;
    while (at < c.bytes.size() && k < c.codePoints.size()) {
      const base::Utf8Char ch = base::decodeUtf8(c.bytes, at);
      ASSERT_GE(ch.length, 1u);
      EXPECT_EQ(ch.codePoint, c.codePoints[k]);
      const bool ascii = static_cast<unsigned char>(c.bytes[at]) < 0x80;
      EXPECT_EQ(base::utf8SequenceLength(c.bytes, at), ch.wellFormed && !ascii ? ch.length : 0u);
      at += ch.length, ++k;
    }
    EXPECT_EQ(at, c.bytes.size());
    EXPECT_EQ(k, c.codePoints.size());

    // Writing the code points back gives the text itself when it was sound, and a sound text
    // that reads the same when it was not.
    std::string written;
    for (char32_t cp : c.codePoints) base::appendUtf8(written, cp);
    EXPECT_TRUE(base::isValidUtf8(written));
    EXPECT_EQ(base::codePoints(written), c.codePoints);
    if (c.wellFormed) {
      EXPECT_EQ(written, c.bytes);
    }
  }
}

TEST(Utf8Test, APrefixEndsWhereAPieceEnds) {
  for (const auto& c : utf8cases::cases()) {
    SCOPED_TRACE(c.name);
    // Where the pieces end: the only places a prefix may stop.
    std::vector<std::size_t> ends = {0};
    for (std::size_t at = 0; at < c.bytes.size();) ends.push_back(at += base::decodeUtf8(c.bytes, at).length);
    for (std::size_t max = 0; max <= c.bytes.size() + 1; ++max) {
      std::size_t expected = 0;
      for (std::size_t end : ends) expected = end <= max ? end : expected;
      EXPECT_EQ(base::utf8PrefixLength(c.bytes, max), expected) << "at most " << max << " bytes";
    }
  }
  // A three-byte character is kept whole or not at all.
  EXPECT_EQ(base::utf8PrefixLength("ab\xE6\x8B\x93" "c", 4), 2u);
  EXPECT_EQ(base::utf8PrefixLength("ab\xE6\x8B\x93" "c", 5), 5u);
}

// ASCII runs are read whole, several bytes at a time: each case of the table, with runs of 0 to
// 17 ASCII bytes before and after it (so that it starts at every place in an eight-byte step),
// reads as the runs' bytes and the case's own code points, and a prefix still ends only where a
// piece ends.
TEST(Utf8Test, AsciiRunsAroundEachCaseReadAsTheCaseReads) {
  for (const auto& c : utf8cases::cases()) {
    for (std::size_t before = 0; before <= 17; ++before) {
      for (const std::size_t after : {0, 1, 8, 17}) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(before) + " before, " + std::to_string(after) +
                     " after");
        const std::string text = std::string(before, 'a') + c.bytes + std::string(after, 'z');
        std::vector<char32_t> expected(before, U'a');
        expected.insert(expected.end(), c.codePoints.begin(), c.codePoints.end());
        expected.insert(expected.end(), after, U'z');
        EXPECT_EQ(base::codePoints(text), expected);
        EXPECT_EQ(base::codePointCount(text), expected.size());
        EXPECT_EQ(base::utf16Length(text), before + utf8cases::utf16Length(c) + after);
        EXPECT_EQ(base::isValidUtf8(text), c.wellFormed);

        std::vector<std::size_t> ends;
        for (std::size_t at = 0; at <= before; ++at) ends.push_back(at);
        for (std::size_t at = 0; at < c.bytes.size();) {
          ends.push_back(before + (at += base::decodeUtf8(c.bytes, at).length));
        }
        for (std::size_t at = 1; at <= after; ++at) ends.push_back(before + c.bytes.size() + at);
        for (std::size_t max = 0; max <= text.size() + 1; ++max) {
          std::size_t expectedCut = 0;
          for (std::size_t end : ends) expectedCut = end <= max ? end : expectedCut;
          ASSERT_EQ(base::utf8PrefixLength(text, max), expectedCut) << "at most " << max << " bytes";
        }
      }
    }
  }
}

TEST(Utf8Test, DecodingPastTheEndTakesNothing) {
  const base::Utf8Char ch = base::decodeUtf8("ab", 2);
  EXPECT_EQ(ch.length, 0u);
  EXPECT_FALSE(ch.wellFormed);
  EXPECT_EQ(base::utf8SequenceLength("ab", 5), 0u);
}

TEST(Utf8Test, WritesEachFormAtItsBoundsAndReplacesWhatHasNone) {
  struct Case {
    char32_t codePoint;
    std::string bytes;
  };
  const Case cases[] = {
      {0x00, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD7FF, "\xED\x9F\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},  // surrogates have no UTF-8 form
      {0xE000, "\xEE\x80\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, "\xEF\xBF\xBD"},
      {0xFFFFFFFF, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned long>(c.codePoint));
    std::string out = "x";
    base::appendUtf8(out, c.codePoint);
    EXPECT_EQ(out, "x" + c.bytes);
  }
}

}  // namespace

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/strings_file.h"
#include "platform/base/utf8.h"
#include "tests/platform/base/utf8_cases.h"
#include "tests/support/test_env.h"

namespace {

std::string utf16(const std::u16string& text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t u : text) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

TEST(StringsFileTest, ReadsPairsCommentsEscapesAndUnquotedTokens) {
  const std::string text =
      "/* header\n comment */\n"
      "\"CID\" = \"10000\";  // channel\n"
      "UID = 0;\n"
      "\"esc\" = \"a\\\"b\\\\c\\nd\\te\\U4E2D\\u6587\";\n"
      "\"pair\" = \"\\UD83D\\UDE00\";\n"
      "\"中文\"=\"拓币\";\n"
      "some.key-1 = \"x\";\n"
      "\"self\";\n"
      "\"CID\" = \"later wins\";\n";
  std::string error;
  auto table = base::parseStrings(text, &error);
  ASSERT_TRUE(table) << error;
  EXPECT_EQ(table->at("CID"), "later wins");
  EXPECT_EQ(table->at("UID"), "0");
  EXPECT_EQ(table->at("esc"), "a\"b\\c\nd\te中文");
  EXPECT_EQ(table->at("pair"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(table->at("中文"), "拓币");
  EXPECT_EQ(table->at("some.key-1"), "x");
  EXPECT_EQ(table->at("self"), "self");
  EXPECT_TRUE(base::parseStrings("")->empty());
  EXPECT_TRUE(base::parseStrings("  // only a comment")->empty());
}

TEST(StringsFileTest, DecodesByteOrderMarks) {
  const std::u16string text = u"\"k\" = \"拓币\";";
  for (bool big : {false, true}) {
    auto table = base::parseStrings(utf16(text, big));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->at("k"), "拓币");
  }
  auto bom = base::parseStrings("\xEF\xBB\xBF\"k\" = \"v\";");
  ASSERT_TRUE(bom);
  EXPECT_EQ(bom->at("k"), "v");
}

TEST(StringsFileTest, ValuesFollowTheUtf8Table) {
  for (const auto& c : utf8cases::cases()) {
    SCOPED_TRACE(c.name);
    // A UTF-8 file is taken as it is when sound and refused whole when not.
    auto plain = base::parseStrings("\"k\" = \"" + c.bytes + "\";");
    EXPECT_EQ(plain.has_value(), c.wellFormed);
    if (plain) {
      EXPECT_EQ(plain->at("k"), c.bytes);
    }

    // The table's code points, as UTF-16 files and as \U escapes, come out as their UTF-8 form.
    std::u16string units;
    for (char32_t cp : c.codePoints) {
      if (cp < 0x10000) {
        units += static_cast<char16_t>(cp);
      } else {
        units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      }
    }
    std::string escapes;
    for (char16_t u : units) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "\\U%04X", static_cast<unsigned>(u));
      escapes += hex;
    }
    const std::optional<base::StringsTable> tables[] = {
        base::parseStrings(utf16(u"\"k\" = \"" + units + u"\";", false)),
        base::parseStrings(utf16(u"\"k\" = \"" + units + u"\";", true)),
        base::parseStrings("\"k\" = \"" + escapes + "\";"),
    };
    for (const auto& table : tables) {
      ASSERT_TRUE(table);
      EXPECT_EQ(base::codePoints(table->at("k")), c.codePoints);
      if (c.wellFormed) {
        EXPECT_EQ(table->at("k"), c.bytes);
      }
    }
  }
}

TEST(StringsFileTest, MalformedInputsAnswerAbsentWithAReason) {
  const std::string good = "\"a\" = \"b\";\n\"c\" = \"d\\U0041\";";
  // Every truncation of a valid file that cuts a pair is malformed, never a crash.
  for (std::size_t n = 1; n < good.size(); ++n) {
    const std::string cut = good.substr(0, n);
    auto table = base::parseStrings(cut);
    if (table) {
      EXPECT_LE(table->size(), 1u) << cut;
    }
  }
  const std::string bad[] = {
      "\"a\" = \"b\"",         // no semicolon
      "\"a\" \"b\";",          // no equals sign
      "\"a\" = ;",             // no value
      "= \"b\";",              // no key
      "\"a\" = \"b;",          // unterminated string
      "/* open comment",       // unterminated comment
      "\"a\" = \"\\",          // escape at the end
      "\"a\" = \"\\UD800\";",  // lone high surrogate
      "\"a\" = \"\\UDC00\";",  // lone low surrogate
      "\"a\" = \"\\Uzz\";",    // escape without digits
      "\"a\" = b c;",          // two tokens
      "\"a\" = \"\xff\";",     // not UTF-8
      std::string("\"a\"\0=\"b\";", 10),
      "\xFF\xFE\x22",        // odd UTF-16
      "\xFE\xFF\xD8\x00",    // UTF-16 cut in a pair
      "{ \"a\" = \"b\"; }",  // braces are not part of the format
      // Hostile texts: deep brackets, a long value cut in an escape.
      std::string(100000, '{') + std::string(100000, '}'),
      "\"a\" = (" + std::string(100000, '(') + ");",
      "\"a\" = \"" + std::string(1000000, 'x') + "\\U",
  };
  for (const auto& input : bad) {
    std::string error;
    EXPECT_FALSE(base::parseStrings(input, &error)) << testing::PrintToString(input);
    EXPECT_FALSE(error.empty());
  }
}

// A dictionary of `bytes` bytes: entries with keys of three letters or digits, spaces after.
std::string dictionaryOf(std::size_t bytes) {
  std::string text;
  for (int i = 0; text.size() + 6 <= bytes; ++i) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    const std::string key = {kDigits[i % 36], kDigits[i / 36 % 36], kDigits[i / 1296 % 36]};
    text += key + "=1;";
  }
  text.resize(bytes, ' ');
  return text;
}

// A text of 65,536 bytes is read, one byte more is refused whole (never cut to its first
// entries), from bytes and from a file, whatever its encoding; a file is refused before it is read.
TEST(StringsFileTest, ATextOfMoreThan64KiBIsRefusedWhole) {
  testsupport::TempDir dir;
  const std::string tooLong = "65537 bytes, more than the 65536 a .strings file may hold";
  const std::u16string value(32760, u'值');  // with the mark, the key and the rest: 65,536 bytes
  const struct {
    const char* name;
    std::string atTheBound;
    std::size_t entries;
  } cases[] = {
      {"UTF-8 entries", dictionaryOf(65536), 10922},
      {"UTF-16 value", utf16(u"\"k\"=\"" + value + u"\";", false), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.atTheBound.size(), 65536u);
    std::string error;
    const auto table = base::parseStrings(c.atTheBound, &error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(table->size(), c.entries);
    ASSERT_TRUE(base::Files::writeFileAtomic(dir.path() / "at.strings", c.atTheBound));
    EXPECT_EQ(base::readStringsFile(dir.path() / "at.strings"), table);

    const std::string over = c.atTheBound + " ";
    EXPECT_FALSE(base::parseStrings(over, &error));
    EXPECT_EQ(error, tooLong);
    ASSERT_TRUE(base::Files::writeFileAtomic(dir.path() / "over.strings", over));
    base::LogCapture log;
    EXPECT_FALSE(base::readStringsFile(dir.path() / "over.strings"));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Strings file " + (dir.path() / "over.strings").string() +
                                                    " is not read: " + tooLong});
  }
}

TEST(StringsFileTest, FileReaderLogsWhy) {
  testsupport::TempDir dir;
  base::LogCapture log;
  EXPECT_FALSE(base::readStringsFile(dir.path() / "missing.strings"));
  EXPECT_TRUE(log.contains("missing.strings"));
  ASSERT_TRUE(base::Files::writeFileAtomic(dir.path() / "bad.strings", "\"a\" = "));
  EXPECT_FALSE(base::readStringsFile(dir.path() / "bad.strings"));
  EXPECT_TRUE(log.contains("malformed"));
  ASSERT_TRUE(base::Files::writeFileAtomic(dir.path() / "ok.strings", "\"CID\" = \"10000\";"));
  EXPECT_EQ(base::readStringsFile(dir.path() / "ok.strings")->at("CID"), "10000");
}

}  // namespace

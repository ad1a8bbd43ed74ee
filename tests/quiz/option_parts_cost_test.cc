// Counts the bytes allocated while a question's "options" is split. This binary replaces the
// global allocation functions, so it is kept apart from the other tests.
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quiz/question_view_ctrl.h"
#include "tests/support/counting_new.h"

namespace {

// What follows the fourth part is never split, however many "|" it holds: a million of them cost
// what four parts cost. Splitting them (and dropping all but four afterwards) would ask for a
// list of a million texts, at least 32 bytes each.
TEST(OptionPartsCost, WhatFollowsTheFourthPartIsNeverSplit) {
  const std::string words = "北京市朝阳区|上海市浦东新区|广州市天河区|深圳市南山区";
  const std::string bars(1000000, '|');
  const std::vector<std::string> four = {"北京市朝阳区", "上海市浦东新区", "广州市天河区", "深圳市南山区"};
  const struct {
    const char* name;
    std::string options;
    std::vector<std::string> parts;
  } cases[] = {
      {"four words, then the bars", words + bars, four},
      {"four words, then the bars and a word", words + bars + "北京", four},
      {"a word, then the bars", "北京市朝阳区" + bars, {"北京市朝阳区", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> parts;
    const std::size_t bytes = testsupport::bytesAllocatedBy([&] { parts = QuestionViewCtrl::optionParts(c.options); });
    EXPECT_EQ(parts, c.parts);
    // The four texts and the list that holds them (about 300 bytes here).
    EXPECT_LE(bytes, 1024u);
  }
}

}  // namespace

/*
 * Exercises the hidden-name table through its public functions: how names match, how places are
 * given out and what a full table answers. The table outlives each test, so every test empties it
 * before its first HideCaller and again at its end.
 */
#include "calls/hidden_callers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvero {
namespace {

// Passes pointer and length, so the name need not fit a ShortString.
bool Hidden(const std::string& name) {
  return HiddenCallerIndex(reinterpret_cast<const uint8_t*>(name.data()), name.size()) >= 0;
}

TEST(HiddenCallersTest, NamesMatchWithoutCaseAndSurroundingSpacesOnly) {
  static const struct {
    const char* Name;
    std::vector<std::string> Hide;
    std::string Caller;
    bool IsHidden;
  } kCases[] = {
      {"the same name", {"Sysop"}, "Sysop", true},
      {"letter case", {"JOHN smith"}, "john SMITH", true},
      {"spaces around the HIDE name", {"   Sysop  "}, "Sysop", true},
      {"spaces around the caller", {"Sysop"}, "  Sysop   ", true},
      {"spaces inside count", {"John  Smith"}, "John Smith", false},
      {"a prefix is another name", {"Sys"}, "Sysop", false},
      {"a longer name is another name", {"Sysop Two"}, "Sysop", false},
      {"only a-z fold: code page letters differ", {"\x84rger"}, "\x8Erger", false},
      {"the code page letter itself", {"\x84rger"}, "\x84RGER", true},
      {"a byte next to a letter does not fold", {"@"}, "`", false},
      {"several names, the second matches", {"Anna", "Bert", "Cora"}, "bert", true},
      {"no HIDE name", {}, "Anna", false},
      {"an empty caller", {"Anna"}, "", false},
      {"an empty caller and a HIDE of spaces", {"   "}, "", false},
  };
  for (const auto& c : kCases) {
    ClearHiddenCallers();
    // The result is dropped on purpose: the case of spaces alone is refused with kEmpty, and only
    // the lookup matters here.
    for (const std::string& h : c.Hide) (void)HideCaller(ShortString(h.c_str()));
    EXPECT_EQ(Hidden(c.Caller), c.IsHidden) << c.Name;
  }
  ClearHiddenCallers();
}

TEST(HiddenCallersTest, EachNameTakesOnePlaceUntilTheTableIsFull) {
  ClearHiddenCallers();
  EXPECT_EQ(HideCaller(""), HideResult::kEmpty);
  EXPECT_EQ(HideCaller("    "), HideResult::kEmpty);
  EXPECT_EQ(HiddenCallerCount(), 0);
  EXPECT_EQ(HideCaller("Sysop"), HideResult::kAdded);
  EXPECT_EQ(HideCaller(" SYSOP "), HideResult::kAlreadyHidden);
  EXPECT_EQ(HiddenCallerCount(), 1);
  // "Sysop" holds place 0, so "name 1" to "name 63" take places 1 to 63 and fill the table.
  for (int i = 1; i < kHiddenCallersMax; ++i) {
    ASSERT_EQ(HideCaller(ShortString(("name " + std::to_string(i)).c_str())), HideResult::kAdded)
        << i;
  }
  EXPECT_EQ(HiddenCallerCount(), kHiddenCallersMax);
  EXPECT_EQ(HideCaller("one too many"), HideResult::kTableFull);
  EXPECT_FALSE(Hidden("one too many"));
  // A name already there is found, full table or not.
  EXPECT_EQ(HideCaller("name 7"), HideResult::kAlreadyHidden);
  // Places follow the order of addition, and neither the repeated "SYSOP" nor the empty names used
  // one up.
  EXPECT_EQ(HiddenCallerIndex(ShortString("NAME 1")), 1);
  ClearHiddenCallers();
  EXPECT_FALSE(Hidden("Sysop"));
}

TEST(HiddenCallersTest, ALongNameIsComparedWhole) {
  ClearHiddenCallers();
  // With one letter throughout, the names of 249 and 251 bytes differ from this one in length
  // alone, so a comparison that cut or ignored the length would match them.
  const std::string long_name(250, 'a');
  (void)HideCaller(ShortString(long_name.c_str()));
  EXPECT_TRUE(Hidden(long_name));
  EXPECT_FALSE(Hidden(long_name.substr(0, 249)));
  EXPECT_FALSE(Hidden(long_name + "a"));
  ClearHiddenCallers();
}

}  // namespace
}  // namespace talvero

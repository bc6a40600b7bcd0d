#include "text/text_hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace talvero {
namespace {

// The tables find a name by its hash, so a name must hash the same however
// it came into its room: bytes past its length (left by a longer text
// before, or by a record's field) never count.
TEST(TextHashTest, BytesPastTheLengthNeverCount) {
  static const char* const kTexts[] = {"",
                                       "a",
                                       "Kiel",
                                       "Hamburg",
                                       "Hannover",
                                       "Braunschweig",
                                       "Muenchen-Schwabing",
                                       "Frankfurt am Main Nord"};
  for (const char* text : kTexts) {
    BoundedString<25> clean(text);
    BoundedString<25> used("XXXXXXXXXXXXXXXXXXXXXXXXX");
    used.Clear();
    used.Append(text, std::strlen(text));
    EXPECT_EQ(TextHash(clean), TextHash(used)) << text;
  }
}

// Texts are the same when their lengths and bytes are, whatever lies past
// their length; a difference at any place of any length tells them apart.
TEST(TextHashTest, SameTextsAreThoseOfTheSameBytes) {
  const std::string full = "Frankfurt am Main Nord, Hessen ABC";  // 34 bytes
  for (size_t n = 0; n <= full.size(); ++n) {
    const std::string text = full.substr(0, n);
    BoundedString<35> clean(text.c_str());
    BoundedString<35> used("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");
    used.Clear();
    used.Append(text.c_str(), text.size());
    EXPECT_TRUE(SameBoundedText(clean, used)) << text;
    for (size_t at = 0; at < n; ++at) {
      std::string other = text;
      other[at] ^= 0x20;
      EXPECT_FALSE(SameBoundedText(clean, BoundedString<35>(other.c_str()))) << text << " " << at;
    }
    if (n > 0) {
      EXPECT_FALSE(SameBoundedText(clean, BoundedString<35>(text.substr(0, n - 1).c_str())))
          << text;
    }
  }
}

TEST(TextHashTest, TextsThatDifferInLengthOrEitherEndHashApart) {
  const BoundedString<35> base("Heinz Kuehn from the north");
  EXPECT_NE(TextHash(base), TextHash(BoundedString<35>("Heinz Kuehn from the nort")));
  EXPECT_NE(TextHash(base), TextHash(BoundedString<35>("heinz Kuehn from the north")));
  EXPECT_NE(TextHash(base), TextHash(BoundedString<35>("Heinz Kuehn from the North")));
  EXPECT_NE(TextHash(BoundedString<35>("ab")), TextHash(BoundedString<35>("ba")));
}

}  // namespace
}  // namespace talvero

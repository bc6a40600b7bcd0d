#include "text/text_hash.h"

#include <gtest/gtest.h>

#include <cstring>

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

TEST(TextHashTest, TextsThatDifferInLengthOrEitherEndHashApart) {
  const BoundedString<35> base("Heinz Kuehn from the north");
  EXPECT_NE(TextHash(base), TextHash(BoundedString<35>("Heinz Kuehn from the nort")));
  EXPECT_NE(TextHash(base), TextHash(BoundedString<35>("heinz Kuehn from the north")));
  EXPECT_NE(TextHash(base), TextHash(BoundedString<35>("Heinz Kuehn from the North")));
  EXPECT_NE(TextHash(BoundedString<35>("ab")), TextHash(BoundedString<35>("ba")));
}

}  // namespace
}  // namespace talvero

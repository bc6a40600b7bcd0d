#include "platform/windows/dos_error.h"

#include <gtest/gtest.h>

namespace talvero {
namespace {

TEST(DosErrorFromWindows, MapsEveryListedCode) {
  static const struct {
    unsigned long Code;
    int Expected;
  } kCases[] = {
      // clang-format off
      // The first DOS codes are Windows' own.
      {2, 2}, {3, 3}, {4, 4}, {5, 5},
      // Names Windows cannot take, or a drive that does not exist.
      {15, 3}, {123, 3}, {161, 3}, {206, 3}, {267, 3}, {1921, 3},
      // Sharing, an existing name, a file being deleted.
      {32, 5}, {33, 5}, {80, 5}, {82, 5}, {183, 5}, {303, 5}, {1920, 5},
      // A full disk or quota.
      {39, 101}, {112, 101}, {1295, 101}, {1816, 101},
      // The device errors, 150 plus the DOS critical error.
      {19, 150}, {20, 151}, {21, 152}, {22, 153}, {23, 154}, {24, 155}, {25, 156},
      {26, 157}, {27, 158}, {28, 159}, {29, 160}, {30, 161}, {31, 162},
      // Everything else is a general failure, never success.
      {0, 162}, {1, 162}, {6, 162}, {17, 162}, {87, 162}, {1117, 162}, {0xFFFFFFFFul, 162},
      // clang-format on
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.Expected, DosErrorFromWindows(c.Code).number()) << "code " << c.Code;
  }
}

}  // namespace
}  // namespace talvero

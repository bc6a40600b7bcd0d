/*
 * Runs a table of errno values through DosErrorFromErrno and compares plain numbers, so a
 * renumbered constant fails here as well as a wrong mapping.
 */
#include "platform/linux/dos_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace talvero {
namespace {

TEST(DosErrorFromErrno, MapsEveryListedCondition) {
  // The rows from EIO on, errno 0 included, have no case in the switch and reach its default, 162.
  static const struct {
    int Err;
    // Matters to ENOENT alone; in the other rows either value gives the same number.
    bool LastMissing;
    int Expected;
  } kCases[] = {
      {ENOENT, true, 2},   {ENOENT, false, 3},  {ENOTDIR, true, 3},   {ENAMETOOLONG, true, 3},
      {ELOOP, true, 3},    {EMFILE, true, 4},   {ENFILE, false, 4},   {EACCES, true, 5},
      {EPERM, true, 5},    {EISDIR, true, 5},   {EEXIST, true, 5},    {ETXTBSY, true, 5},
      {EBUSY, true, 5},    {ENOSPC, true, 101}, {EDQUOT, false, 101}, {EROFS, true, 150},
      {ENXIO, true, 152},  {ENODEV, true, 152}, {EIO, true, 162},     {EBADF, true, 162},
      {EINVAL, true, 162}, {EXDEV, true, 162},  {EFBIG, true, 162},   {0, true, 162},
  };
  for (const auto& c : kCases) {
    // EXPECT, not ASSERT, so one wrong row does not hide those after it.
    EXPECT_EQ(c.Expected, DosErrorFromErrno(c.Err, c.LastMissing).number())
        << "errno " << c.Err << " last_missing " << c.LastMissing;
  }
}

}  // namespace
}  // namespace talvero

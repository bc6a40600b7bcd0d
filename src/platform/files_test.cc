#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/dos_error.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

constexpr Location kAt{0x0899, 0x0010};

ShortString Name(const std::string& s) { return ShortString::FromBytes(s.data(), s.size()); }

// The exit code of running f, or -1 when it returned.
template <typename F>
int ExitOf(F f) {
  try {
    f();
  } catch (const ExitCalled& e) {
    return e.code;
  }
  return -1;
}

TEST(WriteOrDie, FailuresEndTheRunWithTheirNumber) {
  static const struct {
    int injected;
    int exit_code;
  } kCases[] = {
      {kErrDiskFull, 101},
      {kErrGeneralFailure, 162},
      {kErrAccessDenied, 5},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    TestPlatform sys;
    FileHandle f = CreateOrDie(Name(dir.Join("x.asc")), kAt);
    sys.FailKind("Write", "", c.injected);
    EXPECT_EQ(c.exit_code, ExitOf([&] { WriteOrDie(f, "some line", 9, kAt); })) << c.injected;
    char line[32];
    std::snprintf(line, sizeof line, "Error %03d at 0899:0010.\r\n", c.exit_code);
    EXPECT_EQ(line, sys.standard_output());
  }
}

// A platform whose writes store one byte less than asked without an error.
class ShortWrites : public PlatformWrapper {
 public:
  explicit ShortWrites(Platform* p) : PlatformWrapper(p) {}
  int Write(FileHandle f, const void* buf, size_t n, size_t* put) override {
    return target()->Write(f, buf, n - 1, put);
  }
};

TEST(WriteOrDie, ShortWriteIsDiskFull) {
  TempDir dir;
  TestPlatform sys;
  FileHandle f = CreateOrDie(Name(dir.Join("x.asc")), kAt);
  ShortWrites short_writes(&sys);
  SetPlatform(&short_writes);
  EXPECT_EQ(101, ExitOf([&] { WriteOrDie(f, "abc", 3, kAt); }));
  SetPlatform(&sys);
  EXPECT_EQ("Error 101 at 0899:0010.\r\n", sys.standard_output());
}

TEST(FilesOrDie, OtherOperationsEndTheRunOnFailure) {
  TempDir dir;
  TestPlatform sys;
  EXPECT_EQ(3, ExitOf([&] { CreateOrDie(Name(dir.Join("nope/x.asc")), kAt); }));
  EXPECT_EQ(2, ExitOf([&] { RenameOrDie(Name(dir.Join("a")), Name(dir.Join("b")), kAt); }));
  PutFile(dir.Join("a"), "");
  PutFile(dir.Join("B"), "");
  EXPECT_EQ(5, ExitOf([&] { RenameOrDie(Name(dir.Join("a")), Name(dir.Join("b")), kAt); }));
  sys.FailKind("Close", "", kErrGeneralFailure);
  FileHandle f = CreateOrDie(Name(dir.Join("c")), kAt);
  EXPECT_EQ(162, ExitOf([&] { CloseOrDie(f, kAt); }));
}

}  // namespace
}  // namespace talvero

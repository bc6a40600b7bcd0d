#include "platform/buffered_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/dos_error.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

constexpr Location kAt{0x0806, 0x0011};

class BufferedWriterTest : public ::testing::Test {
 protected:
  OpenFile Create() { return CreateOrDie(ShortString(path().c_str()), kAt); }
  std::string path() const { return dir_.Join("out"); }

  TempDir dir_;
  TestPlatform sys_;
};

// Lines of every length up to 255, enough of them to fill the buffer
// several times: the file holds exactly the lines with their CR LF, and the
// text without one, written a buffer at a time.
TEST_F(BufferedWriterTest, EveryByteReachesTheFileInWholeBuffers) {
  BufferedWriter out(Create());
  std::string want;
  for (int i = 0; i < 1000; ++i) {
    std::string line(static_cast<size_t>(i % 256), static_cast<char>('a' + i % 26));
    out.Line(ShortString(line.c_str()), kAt);
    want += line + "\r\n";
  }
  out.Text("end", kAt);
  want += "end";
  out.Close(kAt);
  EXPECT_EQ(want, GetFile(path()));
  EXPECT_EQ(static_cast<int>(want.size() / BufferedWriter::kBufferSize) + 1,
            sys_.OperationsOf("Write"));
}

// The copy holds every byte the file was written with, or, where its room
// ends, the first bytes and says that it is not whole.
TEST_F(BufferedWriterTest, TheCopyHoldsWhatTheFileWasWrittenWith) {
  static const struct {
    size_t Room;
    bool Whole;
  } cases[] = {{100000, true}, {63, true}, {62, false}, {0, false}};
  for (const auto& c : cases) {
    std::string room(c.Room, '\0');
    BufferedWriter out(Create());
    out.KeepCopy(reinterpret_cast<uint8_t*>(room.data()), room.size());
    std::string want;
    for (int i = 0; i < 5; ++i) {
      const std::string line(10, static_cast<char>('a' + i));
      out.Line(ShortString(line.c_str()), kAt);
      want += line + "\r\n";
    }
    out.Text("end", kAt);
    want += "end";
    out.Close(kAt);
    EXPECT_EQ(want, GetFile(path())) << c.Room;
    EXPECT_EQ(out.copy_whole(), c.Whole) << c.Room;
    const size_t held = want.size() < c.Room ? want.size() : c.Room;
    EXPECT_EQ(out.copied(), held) << c.Room;
    EXPECT_EQ(room.substr(0, held), want.substr(0, held)) << c.Room;
  }
}

TEST_F(BufferedWriterTest, NothingWrittenGivesAnEmptyFileAndNoWrite) {
  BufferedWriter out(Create());
  out.Close(kAt);
  EXPECT_EQ("", GetFile(path()));
  EXPECT_EQ(0, sys_.OperationsOf("Write"));
}

// A writer that holds its bytes makes no file while they fit in its
// buffer, and keeps them after Close; WriteOut then makes the file with
// exactly those bytes. Bytes that pass the buffer make the file at once
// (CreateNew: an entry of the name is never replaced), and Close finishes
// it as any writer's.
TEST_F(BufferedWriterTest, AHeldWriterMakesTheFileOnlyWhenItMust) {
  const std::string line(200, 'h');
  for (const int lines : {0, 3, 200}) {
    const std::string tag = std::to_string(lines) + " lines";
    std::remove(path().c_str());
    const int creates = sys_.OperationsOf("CreateNew");
    BufferedWriter out{ShortString(path().c_str())};
    std::string want;
    for (int i = 0; i < lines; ++i) {
      out.Line(ShortString(line.c_str()), kAt);
      want += line + "\r\n";
    }
    out.Close(kAt);
    const bool fits = want.size() <= BufferedWriter::kBufferSize;
    EXPECT_EQ(out.held(), fits) << tag;
    EXPECT_EQ(out.written(), want.size()) << tag;
    if (fits) {
      EXPECT_EQ(sys_.OperationsOf("CreateNew"), creates) << tag;
      EXPECT_FALSE(PathExists(path())) << tag;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.held_bytes()), out.written()), want)
          << tag;
      out.WriteOut(kAt);
    }
    EXPECT_FALSE(out.held()) << tag;
    EXPECT_EQ(sys_.OperationsOf("CreateNew"), creates + 1) << tag;
    EXPECT_EQ(GetFile(path()), want) << tag;
  }
}

// A full disk while the buffer goes out ends the run with 101 at the call
// that wrote it out; other failures keep their number.
TEST(BufferedWriterFailureTest, FailuresEndTheRunWithTheirNumber) {
  static const struct {
    const char* Kind;
    DosError Error;
    int Code;
  } cases[] = {
      {"Write", kErrDiskFull, 101},
      {"Write", kErrGeneralFailure, 162},
      {"Close", kErrGeneralFailure, 162},
  };
  for (const auto& c : cases) {
    TempDir dir;
    TestPlatform sys;
    const OpenFile f = CreateOrDie(ShortString(dir.Join("out").c_str()), kAt);
    sys.FailKind(c.Kind, "", c.Error);
    BufferedWriter out(f);
    int code = -1;
    try {
      out.Line("a line", kAt);
      out.Close(kAt);
    } catch (const ExitCalled& e) {
      code = e.Code;
    }
    EXPECT_EQ(c.Code, code) << c.Kind << " " << c.Error;
    char want[32];
    std::snprintf(want, sizeof want, "Error %03d at 0806:0011.\r\n", c.Code);
    EXPECT_EQ(want, sys.standard_output()) << c.Kind << " " << c.Error;
  }
}

}  // namespace
}  // namespace talvero

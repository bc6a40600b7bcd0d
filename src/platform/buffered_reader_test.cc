#include "platform/buffered_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

constexpr Location kAt{0x0805, 0x0042};
constexpr size_t kRecord = 118;  // does not divide the buffer size

// Record i: its number in the first two bytes (little-endian), then bytes
// that differ from record to record.
std::string Record(size_t i, size_t size) {
  std::string r(size, '\0');
  r[0] = static_cast<char>(i & 0xFF);
  r[1] = static_cast<char>(i >> 8);
  for (size_t k = 2; k < size; ++k) r[k] = static_cast<char>((i * 31 + k) & 0xFF);
  return r;
}

std::string Records(size_t count, size_t size) {
  std::string all;
  for (size_t i = 0; i < count; ++i) all += Record(i, size);
  return all;
}

class BufferedReaderTest : public ::testing::Test {
 protected:
  FileHandle Open(const std::string& bytes) {
    PutFile(dir_.Join("f"), bytes);
    FileHandle f = kNoFile;
    // Through Sys(), which keeps the name for the failures' context line.
    EXPECT_EQ(0, Sys().OpenExisting(ShortString(dir_.Join("f").c_str()), 0x40, &f));
    return f;
  }
  int Reads() const {
    int n = 0;
    for (const auto& op : sys_.operations()) n += op.rfind("Read ", 0) == 0;
    return n;
  }

  TempDir dir_;
  TestPlatform sys_;
};

TEST_F(BufferedReaderTest, RecordsAcrossBufferBoundaries) {
  const size_t count = 1200;  // 141600 bytes: more than two buffers
  BufferedReader reader(Open(Records(count, kRecord)));
  size_t read = 0;
  while (!reader.AtEnd(kAt)) {
    const uint8_t* r = reader.NextRecord(kRecord, kAt);
    ASSERT_EQ(Record(read, kRecord), std::string(reinterpret_cast<const char*>(r), kRecord))
        << "record " << read;
    ++read;
  }
  EXPECT_EQ(count, read);
  EXPECT_TRUE(reader.AtEnd(kAt));
  // One read per buffer, and the one that meets the end.
  EXPECT_LE(Reads(), 4);
}

TEST_F(BufferedReaderTest, FileOfWholeRecordsEndsCleanly) {
  static const size_t kCounts[] = {0, 1, 3, BufferedReader::kBufferSize / 128};
  for (size_t count : kCounts) {
    BufferedReader reader(Open(Records(count, 128)));
    size_t read = 0;
    while (!reader.AtEnd(kAt)) {
      reader.NextRecord(128, kAt);
      ++read;
    }
    EXPECT_EQ(count, read);
  }
  EXPECT_EQ("", sys_.standard_output());
}

TEST_F(BufferedReaderTest, PartialRecordAfterWholeOnesIsError100) {
  static const size_t kTails[] = {1, 50, kRecord - 1};
  std::string failures;
  for (size_t tail : kTails) {
    BufferedReader reader(Open(Records(3, kRecord) + std::string(tail, 'x')));
    for (int i = 0; i < 3; ++i) {
      ASSERT_FALSE(reader.AtEnd(kAt));
      reader.NextRecord(kRecord, kAt);
    }
    ASSERT_FALSE(reader.AtEnd(kAt)) << tail;
    int code = -1;
    try {
      reader.NextRecord(kRecord, kAt);
    } catch (const ExitCalled& e) {
      code = e.code;
    }
    EXPECT_EQ(kErrReadPastEnd, code) << tail;
    failures += "Error 100 at 0805:0042.\r\n";
    EXPECT_EQ(failures, sys_.standard_output()) << tail;
  }
  EXPECT_EQ(sys_.context_lines(),
            std::vector<std::string>(3, "\xFE ERROR reading " + dir_.Join("f") +
                                            ": file ends inside a record"));
}

TEST_F(BufferedReaderTest, ReadFailureEndsTheRun) {
  BufferedReader reader(Open(Records(2 * BufferedReader::kBufferSize / kRecord, kRecord)));
  // Operation 1 was the open, 2 the first read; the second read fails.
  sys_.FailOperation(3, kErrGeneralFailure);
  size_t read = 0;
  int code = -1;
  try {
    while (!reader.AtEnd(kAt)) {
      reader.NextRecord(kRecord, kAt);
      ++read;
    }
  } catch (const ExitCalled& e) {
    code = e.code;
  }
  EXPECT_EQ(kErrGeneralFailure, code);
  EXPECT_EQ(BufferedReader::kBufferSize / kRecord, read);
  EXPECT_EQ("Error 162 at 0805:0042.\r\n", sys_.standard_output());
  EXPECT_EQ(sys_.context_lines(), std::vector<std::string>{"\xFE ERROR reading " +
                                                           dir_.Join("f") + ": general failure"});
}

TEST_F(BufferedReaderTest, BytesAcrossBufferBoundary) {
  std::string text;
  for (size_t i = 0; i < BufferedReader::kBufferSize + 1000; ++i) {
    text += static_cast<char>('a' + i % 23);
  }
  BufferedReader reader(Open(text));
  std::string got;
  while (!reader.AtEnd(kAt)) got += static_cast<char>(reader.NextByte(kAt));
  EXPECT_EQ(text, got);
}

}  // namespace
}  // namespace talvero

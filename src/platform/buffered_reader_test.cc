#include "platform/buffered_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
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
  OpenFile Open(const std::string& bytes) {
    PutFile(dir_.Join("f"), bytes);
    return OpenExistingOrDie(ShortString(dir_.Join("f").c_str()), 0x40, kAt);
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
  EXPECT_LE(sys_.OperationsOf("Read"), 4);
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
      code = e.Code;
    }
    EXPECT_EQ(kErrReadPastEnd.number(), code) << tail;
    failures += "Error 100 at 0805:0042.\r\n";
    EXPECT_EQ(failures, sys_.standard_output()) << tail;
  }
  EXPECT_EQ(sys_.context_lines(),
            std::vector<std::string>(
                3, "\xFE ERROR reading " + dir_.Join("f") + ": file ends inside a record"));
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
    code = e.Code;
  }
  EXPECT_EQ(kErrGeneralFailure.number(), code);
  EXPECT_EQ(BufferedReader::kBufferSize / kRecord, read);
  EXPECT_EQ("Error 162 at 0805:0042.\r\n", sys_.standard_output());
  EXPECT_EQ(sys_.context_lines(),
            std::vector<std::string>{"\xFE ERROR reading " + dir_.Join("f") + ": general failure"});
}

// Everything NextRecords gives until the end, as bytes, with the number of
// batches; the exit code when the run ended instead (-1 when it did not).
struct Batches {
  std::string Bytes;
  int BatchCount = 0;
  int ExitCode = -1;
};

Batches ReadBatches(BufferedReader* reader, size_t size) {
  Batches out;
  try {
    size_t count = 0;
    while (const uint8_t* first = reader->NextRecords(size, &count, kAt)) {
      EXPECT_GE(count, 1u);
      out.Bytes.append(reinterpret_cast<const char*>(first), count * size);
      ++out.BatchCount;
    }
    EXPECT_EQ(count, 0u);
    // The end stays the end.
    EXPECT_EQ(reader->NextRecords(size, &count, kAt), nullptr);
  } catch (const ExitCalled& e) {
    out.ExitCode = e.Code;
  }
  return out;
}

TEST_F(BufferedReaderTest, BatchesOfWholeRecordsGiveTheFileInOrder) {
  static const struct {
    size_t Size;
    size_t Count;
  } kCases[] = {
      {kRecord, 0},
      {kRecord, 1},
      {kRecord, 1200},
      {202, 5000},
      {128, BufferedReader::kBufferSize / 128},      // the buffer exactly, then the end
      {128, 3 * BufferedReader::kBufferSize / 128},  // every read a whole buffer
      {5000, 100},                                   // longer than a page
      {BufferedReader::kBufferSize, 3},
      {1, 1000},
  };
  for (const auto& c : kCases) {
    const std::string bytes = Records(c.Count, c.Size);
    BufferedReader reader(Open(bytes));
    Batches got = ReadBatches(&reader, c.Size);
    EXPECT_EQ(got.ExitCode, -1) << c.Size << " x " << c.Count;
    EXPECT_TRUE(got.Bytes == bytes) << c.Size << " x " << c.Count;
    // At most one batch per read of a whole buffer, and the one after a cut record.
    EXPECT_LE(got.BatchCount, static_cast<int>(2 * bytes.size() / BufferedReader::kBufferSize) + 1)
        << c.Size << " x " << c.Count;
  }
  EXPECT_EQ("", sys_.standard_output());
}

TEST_F(BufferedReaderTest, BatchesEndWithError100AtAPartialRecord) {
  const size_t kPerRead = BufferedReader::kBufferSize / kRecord;
  static const struct {
    size_t Count;
    size_t Tail;
  } kCases[] = {{0, 1},     {3, 1},        {3, kRecord - 1},
                {1200, 50}, {kPerRead, 1}, {kPerRead + 1, kRecord - 1}};
  std::string failures;
  for (const auto& c : kCases) {
    const std::string whole = Records(c.Count, kRecord);
    BufferedReader reader(Open(whole + std::string(c.Tail, 'x')));
    Batches got = ReadBatches(&reader, kRecord);
    EXPECT_EQ(got.ExitCode, kErrReadPastEnd.number()) << c.Count << " + " << c.Tail;
    // Every whole record before the cut one was given first.
    EXPECT_TRUE(got.Bytes == whole) << c.Count << " + " << c.Tail;
    failures += "Error 100 at 0805:0042.\r\n";
    EXPECT_EQ(failures, sys_.standard_output());
  }
}

TEST_F(BufferedReaderTest, BatchesStopAtAFailedRead) {
  const std::string bytes = Records(3 * BufferedReader::kBufferSize / kRecord, kRecord);
  BufferedReader reader(Open(bytes));
  // Operation 1 was the open, 2 the first read; the second read fails.
  sys_.FailOperation(3, kErrGeneralFailure);
  Batches got = ReadBatches(&reader, kRecord);
  EXPECT_EQ(got.ExitCode, kErrGeneralFailure.number());
  EXPECT_TRUE(got.Bytes == bytes.substr(0, BufferedReader::kBufferSize / kRecord * kRecord));
  EXPECT_EQ("Error 162 at 0805:0042.\r\n", sys_.standard_output());
}

// A platform on which another program changes a file just before one of
// the reads: the mailer appends to its history, or a tool cuts it short.
class ChangingFilePlatform : public TestPlatform {
 public:
  ChangingFilePlatform(int before_read, std::function<void()> change)
      : before_read_(before_read), change_(std::move(change)) {}
  DosError Read(FileHandle f, void* buf, size_t n, size_t* got) override {
    if (++reads_ == before_read_) change_();
    return TestPlatform::Read(f, buf, n, got);
  }

 private:
  int before_read_;
  int reads_ = 0;
  std::function<void()> change_;
};

// A file changed while it is read gives the whole records as far as the
// reads delivered them, and a record cut by an early end is reported as at
// any other end; nothing is given twice and nothing fails otherwise.
TEST(BufferedReaderChangeTest, AFileChangedWhileReadGivesWhatTheReadsDelivered) {
  const size_t kPerRead = BufferedReader::kBufferSize / kRecord;  // whole records of one read
  const size_t kCount = 3 * kPerRead;
  const std::string original = Records(kCount, kRecord);
  // The first read fills the buffer: its records and part of the next.
  const size_t first_read = BufferedReader::kBufferSize;
  static const struct {
    const char* What;
    bool Grow;
    size_t Size;     // bytes appended, or the file's new size
    int BeforeRead;  // the read (from 1) before which the file changes
    bool Error100;
  } kCases[] = {
      {"records appended", true, 40 * kRecord, 2, false},
      {"records appended before the read that met the end", true, 7 * kRecord, 4, false},
      {"part of a record appended", true, 50, 2, true},
      {"cut to whole records", false, 2 * kPerRead * kRecord, 2, false},
      {"cut inside a record", false, 2 * kPerRead * kRecord + 17, 2, true},
      {"cut to the bytes already read", false, BufferedReader::kBufferSize, 2, true},
      {"cut to the records already given", false, kPerRead * kRecord, 2, true},
      {"cut to nothing after a read", false, 0, 2, true},
      {"cut to nothing before the first read", false, 0, 1, false},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    const std::string path = dir.Join("HISTORY.DAT");
    PutFile(path, original);
    // Appended bytes go on with the numbering, so a record given twice or
    // out of place shows.
    const std::string more =
        Records(kCount + c.Size / kRecord + 1, kRecord).substr(kCount * kRecord, c.Size);
    ChangingFilePlatform sys(c.BeforeRead, [&] {
      if (c.Grow) {
        std::ofstream(path, std::ios::binary | std::ios::app) << more;
      } else {
        ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(c.Size)), 0);
      }
    });
    // What the reads deliver: the file as it stands when each one is made.
    std::string delivered;
    if (c.Grow) {
      delivered = original + more;
    } else if (c.BeforeRead == 1) {
      delivered = original.substr(0, c.Size);
    } else {
      delivered = original.substr(0, std::max(first_read, c.Size));
    }
    OpenFile f{kNoFile, ShortString(path.c_str())};
    ASSERT_EQ(kNoError, sys.OpenExisting(f.Name, 0x40, &f.Handle));
    {
      BufferedReader reader(f);
      Batches got = ReadBatches(&reader, kRecord);
      EXPECT_EQ(got.ExitCode, c.Error100 ? kErrReadPastEnd.number() : -1) << c.What;
      EXPECT_TRUE(got.Bytes == delivered.substr(0, delivered.size() / kRecord * kRecord)) << c.What;
    }
  }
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

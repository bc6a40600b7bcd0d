#include "sources/call_sources.h"

#include <cstdint>

#include "app/call_file_watch.h"
#include "app/console.h"
#include "calls/call_table.h"
#include "calls/today.h"
#include "platform/buffered_reader.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "sources/binkd_log_reader.h"
#include "sources/call_decision.h"
#include "sources/last_call_record.h"
#include "sources/mailer_history_record.h"
#include "text/added_lines.h"
#include "text/text_tools.h"

namespace talvero {

namespace {

constexpr uint16_t kUnitId = 0x0501;

// The call files this run tried to open, and those it opened.
int32_t call_files_tried = 0;
int32_t call_files_opened = 0;

// "Reading" and the path, then the open with the read-only mode, which
// stays in force afterwards whether or not the open succeeds. Its Handle is
// kNoFile when the file cannot be opened; that is reported here and the
// caller returns.
OpenFile OpenCallSource(const ShortString& path) {
  ConsoleLine("Reading " + path);
  FileMode = kOpenReadOnly;
  OpenFile f{kNoFile, path};
  if (call_files_tried < INT32_MAX) ++call_files_tried;
  if (Sys().OpenExisting(path, FileMode, &f.Handle) != kNoError) {
    ShortString line = ErrorLine("opening ");
    line.Append(path);
    ConsoleLine(line);
    NoteCallFile(path, kNoFile);
    return OpenFile();
  }
  if (call_files_opened < INT32_MAX) ++call_files_opened;
  NoteCallFile(path, f.Handle);
  return f;
}

// Calls of one file that would have been taken but found all entries in
// use. The count stops at the largest number NumToText shows.
class LeftOutCount {
 public:
  void Add() {
    if (count_ < INT32_MAX) ++count_;
  }
  // An entry for a call that is taken; none when every entry is in use,
  // and the call is counted.
  CallEntry* NewEntry() {
    CallEntry* entry = AddCall();
    if (entry == nullptr) Add();
    return entry;
  }
  // After the file: one line when calls were left out.
  void Report(const ShortString& path) const {
    if (count_ == 0) return;
    ShortString line = ErrorLine("call table full, ");
    line.Append(NumToText(count_));
    line.Append(" calls skipped in ");
    line.Append(path);
    ConsoleLine(line);
  }

 private:
  int32_t count_ = 0;
};

// The counted sessions of a binkd log become entries, in the order of
// their done lines.
class BinkdEntries final : public BinkdSessionSink {
 public:
  BinkdEntries(uint16_t line, LeftOutCount* left_out) : line_(line), left_out_(left_out) {}

  // The one place where a session becomes an entry: its SYS and ZYZ names
  // are at hand here.
  void Session(const BinkdSession& session, BinkdOutcome outcome) override {
    // A hidden caller's session takes no place in the table and no count.
    if (DecideBinkdSession(session, outcome).Fate != CallFate::kTaken) return;
    CallEntry* entry = left_out_->NewEntry();
    if (entry == nullptr) return;
    FillEntryFromBinkd(session, line_, entry);
  }

 private:
  uint16_t line_;
  LeftOutCount* left_out_;
};

// Reads the call file at path with read(file, &left_out) when it opens,
// then closes it, a failure there reported as at `where`, and tells how
// many of its calls found no entry.
template <typename ReadCalls>
void ReadCallFile(const ShortString& path, Location where, ReadCalls read) {
  const OpenFile f = OpenCallSource(path);
  if (f.Handle == kNoFile) return;

  LeftOutCount left_out;
  read(f, &left_out);
  CloseOrDie(f, where);
  left_out.Report(path);
}

}  // namespace

void ClearCallFileCounts() {
  call_files_tried = 0;
  call_files_opened = 0;
}

void ReportNoCallFileRead() {
  if (call_files_tried == 0 || call_files_opened > 0) return;
  ConsoleLine(WarningLine("no call file could be read; the screens show no calls"));
}

void ReadLastCalls(const ShortString& path) {
  ReadCallFile(path, TALVERO_HERE, [](const OpenFile& f, LeftOutCount* left_out) {
    BufferedReader in(f);
    while (!in.AtEnd(TALVERO_HERE)) {
      LastCallRecord record =
          DecodeLastCallRecord(in.NextRecord(kLastCallRecordSize, TALVERO_HERE));
      // A hidden caller's call takes no place in the table and no count.
      if (DecideLastCall(record).Fate != CallFate::kTaken) continue;
      CallEntry* entry = left_out->NewEntry();
      // With no entry left the file is still read to its end, so that a
      // damaged end is reported as it would be with room in the table.
      if (entry == nullptr) continue;
      ++BbsCallCount;
      FillEntryFromLastCall(record, entry);
    }
  });
}

void ReadMailerHistory(int16_t line, const ShortString& path) {
  ReadCallFile(path, TALVERO_HERE, [line](const OpenFile& f, LeftOutCount* left_out) {
    BufferedReader in(f);
    size_t count = 0;
    MailerHistoryRecord record;  // today's record, as the decision decoded it
    // The records come a bufferful at a time and are looked at where the
    // read put them, while they are still in the processor's cache.
    while (const uint8_t* bytes = in.NextRecords(kMailerHistoryRecordSize, &count, TALVERO_HERE)) {
      for (const uint8_t* end = bytes + count * kMailerHistoryRecordSize; bytes != end;
           bytes += kMailerHistoryRecordSize) {
        if (DecideMailerCall(bytes, TodayDay, &record).Fate != CallFate::kTaken) continue;
        CallEntry* entry = left_out->NewEntry();
        if (entry == nullptr) continue;
        FillEntryFromMailer(record, static_cast<uint16_t>(line), entry);
      }
    }
  });
}

void ReadBinkdLog(int16_t line, const ShortString& path) {
  ReadCallFile(path, TALVERO_HERE, [line](const OpenFile& f, LeftOutCount* left_out) {
    BinkdEntries entries(static_cast<uint16_t>(line), left_out);
    (void)ReadTodaysSessions(f, static_cast<uint8_t>(TodayDate.Day),
                             static_cast<uint8_t>(TodayDate.Month), &entries);
  });
}

}  // namespace talvero

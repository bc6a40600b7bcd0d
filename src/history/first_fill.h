// The history's first use: the run with STATS that finds no CALLDAYS.DAT
// fills the 30 days before today with the mail and IP sessions that the
// call files still hold, so that the chart's average is not empty on day
// one. A binkd log holds earlier days; so do VELMOX records whose date text
// names the month as well as the day ("25 Dec 26"). The BBS's last-callers
// file holds only the current day: the BBS part of the history starts
// today. The fill is a pass of its own over the files, apart from the
// reading of today's calls, and a history once begun is never filled
// again. Days with neither kind of file to tell of them are not filled.
#ifndef TALVERO_HISTORY_FIRST_FILL_H_
#define TALVERO_HISTORY_FIRST_FILL_H_

#include <cstdint>

#include "history/call_days.h"
#include "platform/platform.h"
#include "text/short_string.h"

namespace talvero {

constexpr int kFillDays = 30;
constexpr int kFillFilesMax = 16;

enum class FillFileKind : uint8_t { kLastCalls, kVelmox, kBinkd };

// The call files a control file names, noted as its lines are read.
void ClearFillFiles();
void NoteFillFile(FillFileKind kind, const ShortString& path);

// What the fill could not do, and why.
enum class FillGap : uint8_t {
  kNoMonth,        // a VELMOX file's dates without a month (Count records)
  kLogBeginsLate,  // a binkd log's first line is of Date, inside the 30 days
  kUnreadable,     // a call file that could not be opened (Error)
  kNoVelmox,       // no VELMOX file is named
  kNoBinkd,        // no BINKD log is named
};

struct FillNote {
  FillGap Gap = FillGap::kNoMonth;
  ShortString Path;
  LocalDate Date;
  int32_t Count = 0;
  DosError Error;
};

constexpr int kFillNotesMax = kFillFilesMax + 2;

struct FillResult {
  // Days[0..DayCount): the filled days, oldest first, up to the day before
  // today, each marked kDayFilledFromMailers.
  DayRecord Days[kFillDays];
  int DayCount = 0;
  FillNote Notes[kFillNotesMax];
  int NoteCount = 0;
};

// Reads the noted VELMOX files and binkd logs for the days before today.
// Read failures of a file that opened end the run, naming it.
const FillResult& FillFirstDays(const LocalDate& today);

// The filled days put into an empty history, before today is recorded.
void PutFilledDays(const FillResult& fill, CallHistory* history);

}  // namespace talvero

#endif  // TALVERO_HISTORY_FIRST_FILL_H_

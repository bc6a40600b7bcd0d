#include "app/console.h"
#include "calls/call_table.h"
#include "calls/today.h"
#include "fileutil/file_utils.h"
#include "platform/dos_error.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "screens/screen_files.h"
#include "screens/screens.h"
#include "text/added_lines.h"

namespace talvero {

namespace {

constexpr uint16_t kUnitId = 0x0603;

ShortString YesterdayShown() { return TextPath + kYesterdayName; }

// A YSTERDAY.ASC last written today already holds the previous day's last
// screen: a second "new day" on the same date (a call file missing for a
// moment made the screen smaller) must not put this morning's screen over
// it. Any other date, one in the future included, is an earlier day.
bool WrittenToday(const EntryInfo& yesterday) {
  return yesterday.Kind == EntryKind::kFile && yesterday.Modified == TodayDate;
}

[[noreturn]] void FailSaving(DosError error, Location at) {
  ShortString line = ErrorLine("saving ");
  line.Append(YesterdayShown());
  line.Append(": ");
  line.Append(ErrorReason(error));
  line.Append("; TODAYS.ASC is kept");
  ConsoleLine(line);
  Fail(error, at);
}

// Puts the old screen `todays` in place as YSTERDAY.ASC, whole, or ends
// the run. The old screen is opened without following a link, so that a
// name swapped meanwhile gives nothing away, and everything is made from
// that open file. It gets a second name where that needs no free space and
// changes nothing it should not: the file system allows it, the file has
// no other names (a name elsewhere keeps its time and its count of names),
// and YSTERDAY.ASC has no permissions or group of its own that the second
// name would lose. Its time of writing is then set to now, as a copy's
// would be, so that the same day is told by it. Otherwise it is copied
// under the temporary name and written out to the disk. Either way the
// temporary file is then renamed onto YSTERDAY.ASC in one step.
void SaveYesterday(const ScreenFile& todays, const ScreenFile& yesterday) {
  const EntryInfo& info = yesterday.Entry;
  if (info.Kind == EntryKind::kDirectory) {
    // Nothing can take a directory's place; the run goes on without it.
    ShortString line = WarningLine(YesterdayShown());
    line.Append(" is a directory; yesterday's screen is not saved");
    ConsoleLine(line);
    return;
  }
  if (info.Kind == EntryKind::kFile && !info.Writable) FailSaving(kErrAccessDenied, TALVERO_HERE);
  FileHandle source = kNoFile;
  if (DosError e = Sys().OpenScreen(todays.Target, &source)) FailSaving(e, TALVERO_HERE);
  const bool keeps_own =
      info.Kind == EntryKind::kFile && info.Permissions != todays.Entry.Permissions;
  bool made = !keeps_own && !Sys().HardLink(source, yesterday.Temp);
  if (!made) {
    DosError e = CopyOpenToNewFile(source, yesterday.Temp);
    if (!e) e = Sys().Flush(yesterday.Temp, info.Kind == EntryKind::kFile);
    if (e) {
      // What part of a copy there is only takes space; the run ends with
      // the copy's error whether or not it goes.
      (void)Sys().Close(source);
      (void)EraseFile(yesterday.Temp);
      FailSaving(e, TALVERO_HERE);
    }
  }
  // Only read: a failed close loses nothing.
  (void)Sys().Close(source);
  if (DosError e = Sys().Replace(yesterday.Temp, yesterday.Target)) {
    // The run ends with the replace's error whether or not this goes.
    (void)EraseFile(yesterday.Temp);
    FailSaving(e, TALVERO_HERE);
  }
}

}  // namespace

// A new screen smaller than the one it replaces means the table has started
// afresh: a new day. The previous screen, the last of that day, is then kept
// as YSTERDAY.ASC, unless that was done already today. Only when it is kept
// does the new screen take the place of the old one, in one step, so that
// TODAYS.ASC is never missing and yesterday is never lost.
void RollOverDay() {
  const ScreenFile todays = ScreenFileFor(kTodaysName, kTodaysTemp);
  const int32_t current_size = FileSizeOf(todays.Target);
  const int32_t fresh_size = FileSizeOf(todays.Temp);

  if (fresh_size < current_size) {
    const ScreenFile yesterday = ScreenFileFor(kYesterdayName, kYesterdayTemp);
    if (WrittenToday(yesterday.Entry)) {
      ShortString line = WarningLine("keeping ");
      line.Append(YesterdayShown());
      line.Append(": it was written today, so this is not a new day");
      ConsoleLine(line);
    } else {
      ConsoleLine("Writing " + YesterdayShown());
      SaveYesterday(todays, yesterday);
    }
  }
  PutScreenInPlace(todays, static_cast<size_t>(fresh_size), TALVERO_HERE);
}

}  // namespace talvero

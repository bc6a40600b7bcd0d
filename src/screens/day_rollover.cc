#include "app/console.h"
#include "calls/call_table.h"
#include "calls/today.h"
#include "fileutil/file_utils.h"
#include "platform/dos_error.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "screens/screen_files.h"
#include "screens/screens.h"
#include "screens/web_pages.h"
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

// A TODAYS.ASC last written on a local date other than today's holds the
// last screen of an earlier day, however many calls the new screen shows
// (a later date counts as earlier, as the clock may have been wrong). Where
// that time cannot be read, a new screen smaller than the old one means the
// table has started afresh.
bool IsNewDay(const EntryInfo& todays, int32_t current_size, int32_t fresh_size) {
  if (todays.Kind == EntryKind::kFile && todays.Modified.Known()) {
    return todays.Modified != TodayDate;
  }
  return fresh_size < current_size;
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
// that open file: YSTERDAY.ASC, and with HTMLPATH the bytes kept for its
// page. It gets a second name where that needs no free space and
// changes nothing it should not: the file system allows it, the file has
// no other names (a name elsewhere keeps its time and its count of names),
// and YSTERDAY.ASC has no permissions or group of its own that the second
// name would lose. Otherwise it is copied under the temporary name and
// written out to the disk. Either way the temporary file is then renamed
// onto YSTERDAY.ASC in one step. A second name keeps the old screen's time:
// that time is the old TODAYS.ASC's too, and dated today before the new
// TODAYS.ASC is in place, it would tell a run after a kill that no new day
// had begun, so that yesterday would be written over. The new TODAYS.ASC,
// dated by its own writing, tells the day once it is in place.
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
  KeepOpenScreen(source, todays.Target, &YesterdayKept);
  const bool keeps_own =
      info.Kind == EntryKind::kFile && info.Permissions != todays.Entry.Permissions;
  const bool linked = !keeps_own && !Sys().HardLink(source, yesterday.Temp);
  if (!linked) {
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

// On a new day the previous screen, the last of that day, is kept as
// YSTERDAY.ASC, unless that was done already today. Only when it is kept
// does the new screen take the place of the old one, in one step, so that
// TODAYS.ASC is never missing and yesterday is never lost.
void RollOverDay() {
  const ScreenFile todays = ScreenFileFor(kTodaysName, kTodaysTemp);
  const int32_t current_size = FileSizeOf(todays.Target);
  const int32_t fresh_size = FileSizeOf(todays.Temp);

  if (IsNewDay(todays.Entry, current_size, fresh_size)) {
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

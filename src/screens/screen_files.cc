#include "screens/screen_files.h"

#include "app/console.h"
#include "app/run_lock.h"
#include "calls/call_table.h"
#include "fileutil/file_utils.h"
#include "platform/dos_error.h"
#include "platform/dos_name_cut.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "text/added_lines.h"
#include "text/text_tools.h"

namespace talvero {

namespace {

constexpr uint16_t kUnitId = 0x0605;

[[noreturn]] void FailSaying(const ShortString& line, DosError error, Location at) {
  ConsoleLine(line);
  Fail(error, at);
}

// The directory part of a full name, up to and including its last "/".
ShortString DirectoryOf(const ShortString& name) {
  size_t through = 0;
  for (size_t i = 0; i < name.length(); ++i) {
    if (name.data()[i] == '/' || name.data()[i] == '\\') through = i + 1;
  }
  return ShortString::FromBytes(name.data(), through);
}

// Whether the name has an entry, and what it is. Ends the run when it is a
// link of another user.
bool InspectOwn(const ShortString& name, EntryInfo* info) {
  if (Sys().Inspect(name, info)) {
    *info = EntryInfo();
    return false;
  }
  if (!info->ForeignLink) return true;
  ShortString line = ErrorLine(name);
  line.Append(" is a link of another user; it is not followed");
  FailSaying(line, kErrAccessDenied, TALVERO_HERE);
}

void RefuseLongName(const ShortString& dir) {
  if (dir.length() + kLongestScreenName <= kDosNameMax) return;
  ShortString line = ErrorLine("the screens' directory ");
  line.Append(dir);
  line.Append(" is ");
  line.Append(NumToText(static_cast<int32_t>(dir.length())));
  line.Append(" bytes; with a screen name it would pass the 79-byte limit of a name, so at most ");
  line.Append(NumToText(static_cast<int32_t>(kDosNameMax - kLongestScreenName)));
  line.Append(" bytes are possible");
  FailSaying(line, kErrPathNotFound, TALVERO_HERE);
}

// A temporary name before the screen is made under it: another user's link
// there ends the run, and what a killed run left there is removed. The run
// holds the text directory's lock, so it is never another run's file. An
// entry that cannot be removed is met by the create of the screen, which
// then fails and names it; the erase's result is not looked at here.
void ClearTemporaryName(const ShortString& temp) {
  EntryInfo info;
  if (InspectOwn(temp, &info)) (void)EraseFile(temp);
}

// Where a screen goes; *link_error is set when the name is the sysop's own
// link but leads nowhere usable (a loop, a directory that cannot be
// reached): the link itself is then replaced, so that the BBS finds the
// screen.
ScreenFile Resolve(const ShortString& dir, const char* name, const char* temp_name,
                   DosError* link_error) {
  *link_error = kNoError;
  ScreenFile file;
  file.Target = dir + name;
  file.Temp = dir + temp_name;
  if (!InspectOwn(file.Target, &file.Entry) || !file.Entry.IsLink) return file;

  ShortString target;
  if (DosError e = Sys().LinkTarget(file.Target, &target)) {
    *link_error = e;
    return file;
  }
  const ShortString target_dir = DirectoryOf(target);
  RefuseLongName(target_dir);
  file.Target = target;
  file.Temp = target_dir + temp_name;
  return file;
}

}  // namespace

ScreenFile ScreenFileFor(const char* name, const char* temp_name) {
  return ScreenFileIn(TextPath, name, temp_name);
}

ScreenFile ScreenFileIn(const ShortString& dir, const char* name, const char* temp_name) {
  DosError link_error;
  return Resolve(dir, name, temp_name, &link_error);
}

void RefuseReadOnly(const ScreenFile& file, const char* name) {
  RefuseReadOnlyIn(TextPath, file, name);
}

void RefuseReadOnlyIn(const ShortString& dir, const ScreenFile& file, const char* name) {
  if (file.Entry.Kind != EntryKind::kFile || file.Entry.Writable) return;
  ShortString line = ErrorLine("replacing ");
  line.Append(dir);
  line.Append(name);
  line.Append(": access denied (the file is read-only)");
  FailSaying(line, kErrAccessDenied, TALVERO_HERE);
}

// Leaving an unchanged screen as it is spares the file system a file to
// write out and a rename: runs often follow each other with nothing new
// (the nodes' runs after one call, timed events), and on some file systems
// (ext4) a rename onto an existing file starts writing the new one out at
// once, which costs more than the rest of a short run.
void PutScreenInPlace(const ScreenFile& file, size_t size, Location at) {
  const bool same_size =
      file.Entry.Kind == EntryKind::kFile && static_cast<size_t>(file.Entry.Size) == size;
  // The temporary file is this run's own, just made: nothing to clear before
  // it is deleted.
  if (same_size && SameContents(file.Temp, file.Target) && !Sys().MarkWritten(file.Target) &&
      !Sys().Erase(file.Temp)) {
    return;
  }
  ReplaceOrDie(file.Temp, file.Target, at);
}

void PrepareScreenFiles() {
  static const char* const kScreens[][2] = {
      {kTodaysName, kTodaysTemp},
      {kYesterdayName, kYesterdayTemp},
      {kWelcomeName, kWelcomeTemp},
  };
  PrepareFilesIn(TextPath, kScreens, 3);
}

void PrepareFilesIn(const ShortString& dir, const char* const (*names)[2], int count) {
  RefuseLongName(dir);
  TakeRunLock(dir);
  for (int i = 0; i < count; ++i) {
    const char* const* screen = names[i];
    DosError link_error;
    const ScreenFile file = Resolve(dir, screen[0], screen[1], &link_error);
    if (link_error) {
      ShortString line = WarningLine("the link ");
      line.Append(file.Target);
      line.Append(" leads nowhere (");
      line.Append(ErrorReason(link_error));
      line.Append("); the screen takes its place");
      ConsoleLine(line);
    }
    // The temporary name in the text directory, and in a link's target
    // directory when the screen goes there.
    const ShortString here = dir + screen[1];
    ClearTemporaryName(here);
    if (file.Temp != here) ClearTemporaryName(file.Temp);
  }
}

}  // namespace talvero

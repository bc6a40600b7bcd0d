#include "screens/screen_files.h"

#include "app/console.h"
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

// Another user could swap every name in a directory that every user may
// write and that has no sticky bit, as logrotate refuses such a parent: the
// run ends before any screen is written. (A directory shared by a group is
// one its members may all be trusted with.)
void RefuseOpenDirectory(const ShortString& dir) {
  // The directory itself: without the separator that ends it, "." for the
  // current one.
  ShortString name = dir;
  if (name.length() > 1 &&
      (name.data()[name.length() - 1] == '/' || name.data()[name.length() - 1] == '\\')) {
    name = ShortString::FromBytes(name.data(), name.length() - 1);
  }
  if (name.empty()) name = ShortString(".");
  EntryInfo info;
  if (Sys().Inspect(name, &info) || !info.OpenToAll) return;
  ShortString line = ErrorLine(dir.empty() ? ShortString("the current directory") : dir);
  line.Append(" can be written by every user; make it 0755 or give it the sticky bit");
  FailSaying(line, kErrAccessDenied, TALVERO_HERE);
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

namespace {

// Leaves the screen as it is when the target, a file of one name opened
// without following a link, holds the temporary file's bytes: its time is
// set through the file that was compared, and the temporary file goes.
// False when anything of that cannot be done.
bool LeftInPlace(const ScreenFile& file) {
  FileHandle target = kNoFile;
  if (Sys().OpenScreen(file.Target, &target)) return false;
  FileHandle temp = kNoFile;
  if (Sys().OpenScreen(file.Temp, &temp)) {
    // Only read: a failed close loses nothing.
    (void)Sys().Close(target);
    return false;
  }
  const bool marked = SameOpenContents(temp, target) && !Sys().MarkWritten(target);
  const bool closed_temp = !Sys().Close(temp);
  const bool closed_target = !Sys().Close(target);
  // The temporary file is this run's own, just made: nothing to clear before
  // it is deleted.
  return marked && closed_temp && closed_target && !Sys().Erase(file.Temp);
}

// LeftInPlace for bytes the run holds: the target, opened without
// following a link, holds them and is marked written through that file.
bool HeldInPlace(const ScreenFile& file, const uint8_t* bytes, size_t size) {
  FileHandle target = kNoFile;
  if (Sys().OpenScreen(file.Target, &target)) return false;
  const bool marked = OpenHoldsBytes(target, bytes, size) && !Sys().MarkWritten(target);
  return !Sys().Close(target) && marked;
}

// The temporary file, written whole, written out to the disk and renamed
// onto the target.
void ReplaceWithTemp(const ScreenFile& file, Location at, TempOnFailure temp) {
  if (DosError e = Sys().Flush(file.Temp, file.Entry.Kind == EntryKind::kFile)) {
    (void)EraseFile(file.Temp);
    FailWith(e, "writing", file.Temp, at);
  }
  if (temp == TempOnFailure::kKept) {
    ReplaceOrDie(file.Temp, file.Target, at);
    return;
  }
  if (DosError e = Sys().Replace(file.Temp, file.Target)) {
    // The run ends with the replace's error whether or not this goes.
    (void)EraseFile(file.Temp);
    FailWith(e, "replacing", file.Target + " with " + file.Temp, at);
  }
}

bool SameSize(const ScreenFile& file, size_t size) {
  return file.Entry.Kind == EntryKind::kFile && static_cast<size_t>(file.Entry.Size) == size;
}

}  // namespace

// Leaving an unchanged screen as it is spares the file system a file to
// write out and a rename: runs often follow each other with nothing new
// (the nodes' runs after one call, timed events), and on some file systems
// (ext4) a rename onto an existing file starts writing the new one out at
// once, which costs more than the rest of a short run. A screen that is
// put in place is written out to the disk first: a file system that may
// write the rename before the data (XFS; ext4 without auto_da_alloc) would
// otherwise leave an empty screen after a power failure. A failed flush is
// a failed write: the temporary file goes and the old screen stays.
void PutScreenInPlace(const ScreenFile& file, size_t size, Location at, TempOnFailure temp) {
  if (SameSize(file, size) && LeftInPlace(file)) return;
  ReplaceWithTemp(file, at, temp);
}

void PutHeldScreenInPlace(const ScreenFile& file, BufferedWriter* out, Location at) {
  if (!out->held()) {
    PutScreenInPlace(file, out->written(), at);
    return;
  }
  if (SameSize(file, out->written()) && HeldInPlace(file, out->held_bytes(), out->written())) {
    return;
  }
  out->WriteOut(at);
  ReplaceWithTemp(file, at, TempOnFailure::kKept);
}

void PrepareScreenFiles() {
  static const char* const kScreens[][2] = {
      {kTodaysName, kTodaysTemp},
      {kYesterdayName, kYesterdayTemp},
      {kWelcomeName, kWelcomeTemp},
  };
  PrepareFilesIn(TextPath, kScreens, 3);
}

void RefuseUnsafeDirectory(const ShortString& dir) {
  RefuseLongName(dir);
  RefuseOpenDirectory(dir);
}

void PrepareFilesIn(const ShortString& dir, const char* const (*names)[2], int count) {
  // Which temporary names have an entry, from one look at the directory:
  // only those are looked at one by one. When that look cannot be had,
  // each name is. (An entry made after the look is met by the create of
  // its screen, which then fails and names it, as one made after a name's
  // own look is.)
  const char* temps[kMaxNamesAtOnce];
  bool found[kMaxNamesAtOnce];
  const bool listed = count <= kMaxNamesAtOnce;
  for (int i = 0; listed && i < count; ++i) temps[i] = names[i][1];
  if (!listed || Sys().FindNamesIn(dir, temps, count, found)) {
    for (int i = 0; i < kMaxNamesAtOnce; ++i) found[i] = true;
  }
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
    if (i >= kMaxNamesAtOnce || found[i]) ClearTemporaryName(here);
    if (file.Temp != here) {
      RefuseOpenDirectory(DirectoryOf(file.Temp));
      ClearTemporaryName(file.Temp);
    }
  }
}

}  // namespace talvero

// The narrow interface through which the program touches the operating
// system: files by DOS-style name, the console, standard output, the clock,
// the program's own path and the exit.
//
// Operations that can fail give a DosError (dos_error.h), which cannot be
// dropped unseen; they never end the run themselves. Whether a failure is fatal is the caller's
// decision (see fatal.h and files.h). The real implementation is
// NativePlatform (native_platform.h); tests put a wrapper that records and fails
// operations in its place (ScopedPlatform).
#ifndef TALVERO_PLATFORM_PLATFORM_H_
#define TALVERO_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>

#include "platform/dos_error.h"
#include "text/short_string.h"

namespace talvero {

using FileHandle = int;
constexpr FileHandle kNoFile = -1;

// A local calendar date. The date of a file's last write is LocalDate{}
// (Year 0) when that time cannot be read.
struct LocalDate {
  int Year = 0;
  int Month = 0;  // 1..12
  int Day = 0;    // 1..31
  [[nodiscard]] bool Known() const { return Year != 0; }
  friend bool operator==(const LocalDate&, const LocalDate&) = default;
};

// A local time of day with the date, and how far local time is ahead of
// UTC (negative west of Greenwich).
struct LocalTime {
  LocalDate Date;
  int Hour = 0;    // 0..23
  int Minute = 0;  // 0..59
  int Second = 0;  // 0..59 (60 for a leap second)
  int UtcOffsetMinutes = 0;
};

// What a directory search tells of one entry, for the screen files.
enum class EntryKind : uint8_t { kFile, kDirectory, kOther };
struct EntryInfo {
  EntryKind Kind = EntryKind::kOther;  // of the entry a link leads to
  int32_t Size = 0;                    // a file's size, capped; others 0
  bool IsLink = false;                 // the name itself is a symbolic link
  bool ForeignLink = false;            // a link owned by another user than
                                       // the one running (root's excepted)
  bool Dangling = false;               // a link whose target is missing
  bool Writable = false;               // a file the running user may write
  bool OpenToAll = false;              // a directory every user may write,
                                       // without the sticky bit
  uint64_t Permissions = 0;            // what a replacing file takes from
                                       // this one (Replace), as one value:
                                       // equal when it would take nothing
  LocalDate Modified;                  // local date of the last write,
                                       // LocalDate{} when it cannot be read
};

// One state of a file, as the system keeps it: which file it is (a file
// renamed into the name's place is another), its size and the time of its
// last write in the system's own units. Two stamps of a file are equal
// while nobody has written to it, renamed over it or replaced it.
struct FileStamp {
  uint64_t Volume = 0;
  uint64_t Index = 0;
  int64_t Size = 0;
  int64_t Written = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The run's own lock on a directory. (Laid out by hand: clang-format 14 takes
// the attribute for the start of a braced list.)
// clang-format off
enum class [[nodiscard]] LockResult : uint8_t {
  kTaken,        // held now, until UnlockDirectory gives it up or the run ends
  kHeld,         // held already by this run (under this name or another):
                 // given up with the taking that took it
  kBusy,         // another run holds it
  kUnavailable,  // no lock can be had here (no access, no locks)
  kNoDirectory,  // there is no such directory: nothing to lock
  kLockNameTaken,      // an entry that is no file holds the lock file's
                       // name (kLockFileName) in the directory: no run
                       // takes the lock until it is removed
  kTakeOverNameTaken,  // the same for the name a takeover of a killed
                       // run's lock file is made under (kTakeOverName)
};
// clang-format on

// The names a directory's lock uses where the system's own lock is refused
// (Linux) or where a locked file is the lock (Windows).
constexpr char kLockFileName[] = "TALVERO.LCK";
constexpr char kTakeOverName[] = "TALVERO.LKX";

// Which directory a name stands for, so that several are locked in one
// order by every run: the volume and the file's number on it.
struct DirectoryId {
  uint64_t Volume = 0;
  uint64_t Index = 0;
  friend auto operator<=>(const DirectoryId&, const DirectoryId&) = default;
};

// The most names one FindNamesIn looks for.
constexpr int kMaxNamesAtOnce = 8;

class Platform {
 public:
  virtual ~Platform() = default;

  // Files. Names are DOS-style: cut to 79 bytes, "\" is "/", each component
  // matched without regard to letter case.

  // Opens an existing file of records or bytes. open_mode 0x42 is read and
  // write, 0x40 read only; both deny none (no lock is ever taken).
  virtual DosError OpenExisting(const ShortString& name, uint8_t open_mode, FileHandle* out) = 0;
  // Opens an existing text file for reading only.
  virtual DosError OpenText(const ShortString& name, FileHandle* out) = 0;
  // Creates a file empty, replacing (truncating) an entry of the same name.
  virtual DosError Create(const ShortString& name, FileHandle* out) = 0;
  // Reads up to n bytes; *got < n only at the end of the file.
  virtual DosError Read(FileHandle f, void* buf, size_t n, size_t* got) = 0;
  // Writes n bytes. On a full disk gives kErrDiskFull with *put the bytes
  // that were stored; otherwise no error with *put == n, or another error.
  virtual DosError Write(FileHandle f, const void* buf, size_t n, size_t* put) = 0;
  virtual DosError Close(FileHandle f) = 0;
  // Directory search for one complete name, any kind of entry. No error and the
  // size (a directory counts 0, capped at 2147483647) when found.
  virtual DosError FindEntry(const ShortString& name, int32_t* size) = 0;
  // Which of the names have an entry of any kind in the directory dir (""
  // the current one, else ending in a separator): found[i] for names[i],
  // each a single component matched as the last component of dir + name
  // is, without regard to letter case. One look at the directory for all
  // of them where the system allows; an entry made after it is not seen.
  // Fails with kErrPathNotFound when dir + a name passes 79 bytes, and
  // with the error of the look when it cannot be had.
  // REQUIRES: count <= kMaxNamesAtOnce.
  virtual DosError FindNamesIn(const ShortString& dir, const char* const* names, int count,
                               bool* found) = 0;
  // Gives the owner read and write permission.
  virtual DosError ClearAttributes(const ShortString& name) = 0;
  // Deletes a file; a directory is never removed.
  virtual DosError Erase(const ShortString& name) = 0;
  // Renames; fails with kErrAccessDenied when the new name exists.
  virtual DosError Rename(const ShortString& from, const ShortString& to) = 0;

  // Screen files, which are put in place whole.

  // Creates a new file; fails with kErrAccessDenied when any entry of the
  // name exists. Never follows a link.
  virtual DosError CreateNew(const ShortString& name, FileHandle* out) = 0;
  // The entry of a name, without following a final link for IsLink and
  // ForeignLink, and following it for the rest. kErrFileNotFound or
  // kErrPathNotFound when there is none (a dangling link is found).
  virtual DosError Inspect(const ShortString& name, EntryInfo* info) = 0;
  // The full path a link leads to, its directories resolved. Fails with
  // kErrPathNotFound when that path is longer than a name may be.
  virtual DosError LinkTarget(const ShortString& name, ShortString* target) = 0;
  // Moves `from` onto `to` in one step, replacing an entry of that name (a
  // file only; a directory fails with kErrAccessDenied). The file takes the
  // replaced file's permission bits, and its group where it may. `from` must
  // be a regular file, never a link; when another entry took its name, or
  // the place of `to`, while it was moved, the move is undone where the
  // file system allows and it fails with kErrAccessDenied.
  virtual DosError Replace(const ShortString& from, const ShortString& to) = 0;
  // Another user who may write the directory can swap a name for a link
  // at any moment: permissions, group and times are only ever changed
  // through an open file, never by name.
  //
  // Opens an existing file of a screen for reading, never following a
  // final link: a link, a directory, a FIFO or a device fails with
  // kErrAccessDenied.
  virtual DosError OpenScreen(const ShortString& name, FileHandle* out) = 0;
  // Gives the open file the new name `to` as well, using no space. Fails,
  // leaving nothing made, where the file system cannot, when the file has
  // other names already (they may lie outside the screens' directory), and
  // when `to` exists. The file's time is not changed.
  virtual DosError HardLink(FileHandle existing, const ShortString& to) = 0;
  // Sets the open file's time of last write to now. Fails with
  // kErrAccessDenied on a file with other names.
  virtual DosError MarkWritten(FileHandle f) = 0;
  // Writes the file's data out to the disk, so that a power failure after
  // it is renamed into place cannot leave the name empty. Never follows a
  // final link. A failure is a write's failure. When the file is to replace
  // another (`replaces`) on a file system known to write such a file's data
  // before the rename itself (ext4 in its default mode), nothing needs to
  // be done.
  virtual DosError Flush(const ShortString& name, bool replaces) = 0;

  // Locks.

  // Takes the run's exclusive lock on a directory ("" is the current one),
  // without waiting. The lock goes with the process, however it ends; where
  // the system's own lock is refused, a lock file made by an exclusive
  // create in the directory stands for it (a killed run's is taken over).
  virtual LockResult TryLockDirectory(const ShortString& dir) = 0;
  // Gives up the latest lock that TryLockDirectory took (kTaken) and that
  // is held still: locks are given up in the reverse order of their
  // taking. Nothing when none is held.
  virtual void UnlockDirectory() = 0;
  // Which directory dir ("" is the current one) is; kErrPathNotFound when
  // it is no directory.
  virtual DosError IdentifyDirectory(const ShortString& dir, DirectoryId* id) = 0;

  // Console.

  // Takes the console's colour and starts watching for the user interrupt.
  virtual void StartConsole() = 0;
  // Writes one line of code page 437 bytes followed by CR LF.
  virtual DosError ConsoleLine(const uint8_t* bytes, size_t n) = 0;
  // Sets the PC text attribute for the following console lines.
  virtual void ConsoleColour(uint8_t attr) = 0;
  // True once for each interrupt that arrived since the last call.
  [[nodiscard]] virtual bool TakeInterrupt() = 0;
  // Discards keys typed ahead.
  virtual void DiscardTypeAhead() = 0;
  // Plain bytes to standard output (the failure line).
  virtual void StandardOutput(const char* bytes, size_t n) = 0;

  // Clock and program.

  // Today's local calendar date.
  [[nodiscard]] virtual LocalDate Today() = 0;
  // The local time now, for what the run's pages and feed say of when they
  // were made.
  [[nodiscard]] virtual LocalTime Now() = 0;
  // A clock for waiting: milliseconds since some fixed moment.
  [[nodiscard]] virtual int64_t Milliseconds() = 0;
  // Waits that long (an interrupt may end the wait early).
  virtual void Sleep(int milliseconds) = 0;
  // The program's own full path into buf (not terminated); its length, or 0
  // when it cannot be told. A path longer than cap is cut to cap bytes.
  [[nodiscard]] virtual size_t ProgramPath(char* buf, size_t cap) = 0;
  // Ends the run with the exit code; resets the console first.
  [[noreturn]] virtual void Exit(int code) = 0;

  // Names as the file system sees them (for talvero --check).

  // The absolute path that a name stands for, each component matched as
  // every file operation matches it, into buf (not terminated); its length,
  // or 0 when it cannot be told. The empty name is the current directory.
  [[nodiscard]] virtual size_t FullName(const ShortString& name, char* buf, size_t cap) = 0;
  // No error when the name (empty: the current directory) is a directory in which
  // files can be created; otherwise the error number a create there meets.
  // Tried by creating a file of a name of the process's own there and
  // removing it, as the user that runs.
  virtual DosError CanCreateIn(const ShortString& directory) = 0;
  // A name written in UTF-8 (a control file saved in UTF-8 or UTF-16) as
  // the file operations take it: on Linux those bytes, on Windows those
  // characters in the code page of its file calls. Gives the number of
  // characters that have no place there, each written as "?".
  [[nodiscard]] virtual int NameOfUtf8(const ShortString& utf8, ShortString* name) = 0;

  // Positioned reads, for a text log read from its end.

  // The size in bytes of an open file.
  virtual DosError SizeOfOpen(FileHandle f, int64_t* size) = 0;
  // Reads up to n bytes from byte `offset` on, without moving the position
  // that Read uses; *got < n only at the end of the file.
  virtual DosError ReadAt(FileHandle f, int64_t offset, void* buf, size_t n, size_t* got) = 0;

  // The stamp of an open file, taken from the open file itself (never by
  // its name, which may stand for another file by now).
  virtual DosError StampOfOpen(FileHandle f, FileStamp* stamp) = 0;
  // The first stretch of the file's data at or after `from`, as far as the
  // system tells: [*data, *hole), from <= *data <= *hole <= the size. What
  // lies between stretches is a hole, which reads as NUL bytes. *data is
  // the size when no data lies at or after `from`. Where the system tells
  // of no holes, all of it is data: `from` and the size. Does not move the
  // position that Read uses.
  virtual DosError DataRange(FileHandle f, int64_t from, int64_t* data, int64_t* hole) = 0;

  // The system's own words for why the last failed file operation failed,
  // when it failed with `error` on an error the system reported: code page
  // 437 bytes, without a line end. Empty when that operation's failure was
  // found by the platform itself, or failed with another error, and always
  // on Linux, where the program's own words (ErrorReason) are the reasons.
  [[nodiscard]] virtual ShortString SystemReason(DosError error) = 0;
};

// The platform every part of the program uses: the real one, unless a
// ScopedPlatform has put another in its place.
Platform& Sys();

// Makes a platform Sys() for as long as the object lives (tests, fuzz
// targets, benchmarks); when it goes, the platform that was Sys() before it
// is back. Scopes nest.
// REQUIRES: scopes end in the reverse order of their start.
class ScopedPlatform {
 public:
  explicit ScopedPlatform(Platform* platform);
  ~ScopedPlatform();
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  Platform* previous_;
};

}  // namespace talvero

#endif  // TALVERO_PLATFORM_PLATFORM_H_

#include "platform/linux_platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"

namespace talvero {

namespace {

constexpr int kConsoleFd = 2;
constexpr int kOutputFd = 1;
constexpr int32_t kLargestSize = 2147483647;

volatile sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

// Writes all bytes, retrying interrupted and short writes. 0 or errno; a
// write that takes nothing counts as a full disk.
int WriteAll(int fd, const char* bytes, size_t n, size_t* put) {
  size_t done = 0;
  int err = 0;
  while (done < n) {
    ssize_t w = write(fd, bytes + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (w == 0) {
      err = ENOSPC;
      break;
    }
    done += static_cast<size_t>(w);
  }
  *put = done;
  return err;
}

int WriteAll(int fd, const char* bytes, size_t n) {
  size_t put;
  return WriteAll(fd, bytes, n, &put);
}

int OpenRetrying(const char* path, int flags) {
  int fd;
  do {
    fd = open(path, flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

enum class OpenKind { kAnyButDirectory, kRegularOnly };

// Opens the file of a DOS-style name; a directory is not a file. kRegularOnly
// also turns away FIFOs and devices: they are opened without waiting, so
// that a FIFO with no writer never holds up the run, and then refused.
int OpenName(const ShortString& name, int flags, FileHandle* out,
             OpenKind kind = OpenKind::kAnyButDirectory) {
  *out = kNoFile;
  LinuxName n;
  if (int e = ResolveDosName(name, &n)) return e;
  const bool regular_only = kind == OpenKind::kRegularOnly;
  int fd = OpenRetrying(n.path, regular_only ? flags | O_NONBLOCK : flags);
  if (fd < 0) return NameError(errno, n);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    return DosErrorFromErrno(err, true);
  }
  if (S_ISDIR(st.st_mode) || (regular_only && !S_ISREG(st.st_mode))) {
    close(fd);
    return kErrAccessDenied;
  }
  if (regular_only && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    int err = errno;
    close(fd);
    return DosErrorFromErrno(err, true);
  }
  *out = fd;
  return 0;
}

// The access of a DOS open mode (its low three bits: 0 read, 1 write,
// 2 read and write); the sharing bits need nothing, as no lock is taken.
int AccessOf(uint8_t open_mode) {
  switch (open_mode & 0x07) {
    case 1:
      return O_WRONLY;
    case 2:
      return O_RDWR;
    default:
      return O_RDONLY;
  }
}

int RenameNoReplace(const char* from, const char* to) {
#ifdef SYS_renameat2
  constexpr unsigned kRenameNoReplace = 1;  // RENAME_NOREPLACE
  return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, kRenameNoReplace));
#else
  (void)from;
  (void)to;
  errno = ENOSYS;
  return -1;
#endif
}

// ANSI colour numbers of the PC colours 0..7 (black, blue, green, cyan,
// red, magenta, brown, light grey).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

LinuxPlatform::~LinuxPlatform() {
  for (int i = 0; i < lock_count_; ++i) close(locks_[i].fd);
}

// Files of records or bytes are regular files: a FIFO or a device named as
// a call source would otherwise block the run or feed it without end.
int LinuxPlatform::OpenExisting(const ShortString& name, uint8_t open_mode, FileHandle* out) {
  return OpenName(name, AccessOf(open_mode), out, OpenKind::kRegularOnly);
}

int LinuxPlatform::OpenText(const ShortString& name, FileHandle* out) {
  return OpenName(name, O_RDONLY, out);
}

int LinuxPlatform::Create(const ShortString& name, FileHandle* out) {
  // An entry of another case keeps its spelling and is truncated in place.
  return OpenName(name, O_WRONLY | O_CREAT | O_TRUNC, out);
}

int LinuxPlatform::Read(FileHandle f, void* buf, size_t n, size_t* got) {
  char* into = static_cast<char*>(buf);
  size_t done = 0;
  while (done < n) {
    ssize_t r = read(f, into + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      *got = done;
      return DosErrorFromErrno(errno, true);
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  *got = done;
  return 0;
}

int LinuxPlatform::Write(FileHandle f, const void* buf, size_t n, size_t* put) {
  int err = WriteAll(f, static_cast<const char*>(buf), n, put);
  return err == 0 ? 0 : DosErrorFromErrno(err, true);
}

int LinuxPlatform::Close(FileHandle f) {
  // The descriptor is released even when close reports EINTR; closing it
  // again could close a descriptor opened meanwhile.
  if (close(f) != 0 && errno != EINTR) return DosErrorFromErrno(errno, true);
  return 0;
}

int LinuxPlatform::FindEntry(const ShortString& name, int32_t* size) {
  *size = 0;
  LinuxName n;
  if (int e = ResolveDosName(name, &n)) return e;
  struct stat st;
  if (stat(n.path, &st) != 0) {
    int err = errno;
    // A link whose target cannot be reached (gone, a loop, no access on
    // the way) is still an entry of the directory, so that it can be erased
    // before the rename that would otherwise fail on it run after run.
    if (lstat(n.path, &st) != 0) return NameError(err, n);
  }
  if (S_ISREG(st.st_mode)) {
    *size = st.st_size > kLargestSize ? kLargestSize : static_cast<int32_t>(st.st_size);
  }
  return 0;
}

int LinuxPlatform::ClearAttributes(const ShortString& name) {
  LinuxName n;
  if (int e = ResolveDosName(name, &n)) return e;
  struct stat st;
  if (lstat(n.path, &st) != 0) return NameError(errno, n);
  // A link has no attributes of its own and is erased as it is: following
  // it would change the permissions of a file elsewhere that stays.
  if (S_ISLNK(st.st_mode)) return 0;
  // A directory is never erased, so its permissions are left alone.
  if (S_ISDIR(st.st_mode)) return kErrAccessDenied;
  mode_t wanted = (st.st_mode & 07777) | S_IRUSR | S_IWUSR;
  if (wanted == (st.st_mode & 07777)) return 0;
  if (chmod(n.path, wanted) != 0) return NameError(errno, n);
  return 0;
}

int LinuxPlatform::Erase(const ShortString& name) {
  LinuxName n;
  if (int e = ResolveDosName(name, &n)) return e;
  // unlink never removes a directory (EISDIR, error 5).
  if (unlink(n.path) != 0) return NameError(errno, n);
  return 0;
}

int LinuxPlatform::Rename(const ShortString& from, const ShortString& to) {
  LinuxName source;
  if (int e = ResolveDosName(from, &source)) return e;
  if (source.lookup != NameLookup::kFound) return NameError(ENOENT, source);
  LinuxName target;
  if (int e = ResolveDosName(to, &target)) return e;
  if (target.lookup == NameLookup::kFound) return kErrAccessDenied;
  if (target.lookup == NameLookup::kDirectoryMissing) return kErrPathNotFound;

  if (RenameNoReplace(source.path, target.path) == 0) return 0;
  int err = errno;
  if (err != EINVAL && err != ENOSYS) return NameError(err, source);
  // No RENAME_NOREPLACE here: link refuses an existing name just as well.
  if (link(source.path, target.path) != 0) return NameError(errno, source);
  if (unlink(source.path) != 0) return NameError(errno, source);
  return 0;
}

void LinuxPlatform::StartConsole() {
  console_is_terminal_ = isatty(kConsoleFd) == 1;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  // A console or standard output that has gone away (a closed pipe) makes
  // the write fail with EPIPE, which ends the run with its failure line,
  // instead of killing the process without a word.
  signal(SIGPIPE, SIG_IGN);
}

int LinuxPlatform::ConsoleLine(const uint8_t* bytes, size_t n) {
  char out[1024];
  size_t len = 0;
  for (size_t i = 0; i < n; ++i) {
    if (len + kCp437Utf8Max > sizeof out) {
      if (int err = WriteAll(kConsoleFd, out, len)) return DosErrorFromErrno(err, true);
      len = 0;
    }
    len += Cp437ToUtf8(bytes[i], out + len);
  }
  if (len + 2 > sizeof out) {
    if (int err = WriteAll(kConsoleFd, out, len)) return DosErrorFromErrno(err, true);
    len = 0;
  }
  out[len++] = '\r';
  out[len++] = '\n';
  if (int err = WriteAll(kConsoleFd, out, len)) return DosErrorFromErrno(err, true);
  return 0;
}

void LinuxPlatform::ConsoleColor(uint8_t attr) {
  if (!console_is_terminal_) return;
  // The foreground alone: bright colours as 90..97. Background and blink
  // stay the terminal's own.
  int fg = attr & 0x0F;
  int code = ((fg & 0x08) != 0 ? 90 : 30) + kAnsiOfPc[fg & 0x07];
  char seq[16];
  int len = std::snprintf(seq, sizeof seq, "\x1b[0;%dm", code);
  colour_written_ = true;
  WriteAll(kConsoleFd, seq, static_cast<size_t>(len));
}

bool LinuxPlatform::TakeInterrupt() {
  if (interrupted == 0) return false;
  interrupted = 0;
  return true;
}

void LinuxPlatform::DiscardTypeAhead() {
  if (isatty(0) == 1) tcflush(0, TCIFLUSH);
}

void LinuxPlatform::StandardOutput(const char* bytes, size_t n) {
  // The failure line is plain text: where standard output shares the
  // terminal with the console, the console's colour must not carry over.
  ResetConsoleColour();
  WriteAll(kOutputFd, bytes, n);
}

void LinuxPlatform::ResetConsoleColour() {
  if (console_is_terminal_ && colour_written_) WriteAll(kConsoleFd, "\x1b[0m", 4);
  colour_written_ = false;
}

LocalDate LinuxPlatform::Today() {
  LocalDate date;
  date.year = 1970;
  date.month = 1;
  date.day = 1;
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) == nullptr) return date;
  date.year = local.tm_year + 1900;
  date.month = local.tm_mon + 1;
  date.day = local.tm_mday;
  return date;
}

int64_t LinuxPlatform::Milliseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void LinuxPlatform::Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  struct timespec ts;
  ts.tv_sec = milliseconds / 1000;
  ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  // An interrupt ends the wait early; the caller looks at it.
  nanosleep(&ts, nullptr);
}

// LinuxPlatform::ProgramPath: program_path_linux.cc.

void LinuxPlatform::Exit(int code) {
  ResetConsoleColour();
  _exit(code);
}

}  // namespace talvero

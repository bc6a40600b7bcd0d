/*
 * Lays a recording and failing layer over the real platform. A file operation first passes through
 * Injected, which counts it, may end the run there, runs prepared actions, logs it and decides
 * whether it fails; otherwise the real operation follows. Successful opens tie the handle to its
 * name, so that later operations on the handle can be logged and matched by file name. The clock,
 * interrupts, console lines and program path come from members, so a test neither waits nor needs
 * a terminal.
 */
#include "testing/test_platform.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "app/call_file_watch.h"
#include "calls/call_table.h"
#include "platform/dos_error.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "screens/web_pages.h"

namespace talvero {

namespace {
std::string NameOf(const ShortString& s) { return std::string(s.view()); }
}  // namespace

// Clears what an earlier test in the same process may have left, so that tests do not depend on
// their order. The base class gets only the address of real_, which is constructed after it.
TestPlatform::TestPlatform() : PlatformWrapper(&real_) {
  ClearCallTable();
  StopWatchingCallFiles();
  ForgetKeptScreens();
  TodayDate = today_;
  FileMode = 0;
}

TestPlatform::~TestPlatform() {
  // A run ended by KilledAt or ExitCalled can leave handles open. They are closed on target()
  // directly, so that these closes are neither counted nor made to fail.
  for (FileHandle f : open_) (void)target()->Close(f);
}

// True when the operation must fail, with the error left in fail_error_. Counting comes first, so
// operations are numbered from 1 and a 0 in kill_at_ or fail_at_ means none. With kill_at_ at 3,
// the third operation is neither logged nor carried out.
bool TestPlatform::Injected(const char* kind, const std::string& name) {
  ++count_;
  if (kill_at_ != 0 && count_ == kill_at_) throw KilledAt{count_};
  for (BeforeAction& b : before_) {
    if (b.Times > 0 && b.Kind == kind &&
        (b.NamePart.empty() || name.find(b.NamePart) != std::string::npos)) {
      // Counted down before the action runs, so that an operation made by the action itself finds
      // this use already spent.
      --b.Times;
      b.Action();
    }
  }
  // Logged before the failure checks, so operations made to fail are in the log too.
  log_.push_back(std::string(kind) + " " + name);
  if (fail_at_ != 0 && count_ == fail_at_) {
    fail_error_ = fail_at_error_;
    return true;
  }
  // These are not used up: a matching operation fails each time, whereas fail_at_ hits a single
  // one.
  for (const KindFailure& f : fail_kinds_) {
    if (f.Kind == kind && (f.NamePart.empty() || name.find(f.NamePart) != std::string::npos)) {
      fail_error_ = f.Error;
      return true;
    }
  }
  return false;
}

int TestPlatform::OperationsOf(const std::string& kind) const {
  // The space keeps "Read" from also counting "ReadAt", and rfind from 0 matches at the start
  // alone.
  const std::string prefix = kind + " ";
  int n = 0;
  for (const std::string& op : log_) n += op.rfind(prefix, 0) == 0;
  return n;
}

std::string TestPlatform::HandleName(FileHandle f) const {
  // Newest first, because the system can give out the number of a closed handle again and names_
  // keeps the old pairs.
  for (auto it = names_.rbegin(); it != names_.rend(); ++it) {
    if (it->first == f) return it->second;
  }
  return "?";
}

// The common end of the opening operations; *out is looked at only after a success, so a failed
// open adds no handle.
DosError TestPlatform::Opened(const ShortString& name, DosError error, FileHandle* out) {
  if (error == kNoError) {
    open_.insert(*out);
    names_.push_back({*out, NameOf(name)});
  }
  return error;
}

DosError TestPlatform::OpenExisting(const ShortString& name, uint8_t open_mode, FileHandle* out) {
  // Noted before Injected, so the mode of an open that is made to fail is kept as well.
  modes_.push_back(open_mode);
  if (Injected("OpenExisting", NameOf(name))) return fail_error_;
  return Opened(name, PlatformWrapper::OpenExisting(name, open_mode, out), out);
}

DosError TestPlatform::OpenText(const ShortString& name, FileHandle* out) {
  if (Injected("OpenText", NameOf(name))) return fail_error_;
  return Opened(name, PlatformWrapper::OpenText(name, out), out);
}

DosError TestPlatform::Create(const ShortString& name, FileHandle* out) {
  if (Injected("Create", NameOf(name))) return fail_error_;
  return Opened(name, PlatformWrapper::Create(name, out), out);
}

DosError TestPlatform::Read(FileHandle f, void* buf, size_t n, size_t* got) {
  // Reads are matched by the name the handle was opened under. The count is set on an injected
  // failure too, so the caller finds no leftover value.
  if (Injected("Read", HandleName(f))) {
    *got = 0;
    return fail_error_;
  }
  return PlatformWrapper::Read(f, buf, n, got);
}

DosError TestPlatform::SizeOfOpen(FileHandle f, int64_t* size) {
  if (Injected("SizeOfOpen", HandleName(f))) {
    *size = 0;
    return fail_error_;
  }
  return PlatformWrapper::SizeOfOpen(f, size);
}

DosError TestPlatform::ReadAt(FileHandle f, int64_t offset, void* buf, size_t n, size_t* got) {
  if (Injected("ReadAt", HandleName(f))) {
    *got = 0;
    return fail_error_;
  }
  return PlatformWrapper::ReadAt(f, offset, buf, n, got);
}

DosError TestPlatform::StampOfOpen(FileHandle f, FileStamp* stamp) {
  if (Injected("StampOfOpen", HandleName(f))) {
    *stamp = FileStamp{};
    return fail_error_;
  }
  return PlatformWrapper::StampOfOpen(f, stamp);
}

DosError TestPlatform::DataRange(FileHandle f, int64_t from, int64_t* data, int64_t* hole) {
  // An injected failure gives an empty range at from.
  if (Injected("DataRange", HandleName(f))) {
    *data = from;
    *hole = from;
    return fail_error_;
  }
  return PlatformWrapper::DataRange(f, from, data, hole);
}

DosError TestPlatform::Write(FileHandle f, const void* buf, size_t n, size_t* put) {
  if (Injected("Write", HandleName(f))) {
    *put = 0;
    // A 9-byte write puts 4 bytes in the file before it fails; a single byte cannot be split, so
    // nothing is written.
    if (fail_error_ == kErrDiskFull && n > 1) {
      // A full disk takes part of the write.
      // A full disk takes part of the write; what the real write of the
      // half says does not change the failure being made.
      size_t half = n / 2;
      (void)PlatformWrapper::Write(f, buf, half, put);
    }
    return fail_error_;
  }
  return PlatformWrapper::Write(f, buf, n, put);
}

DosError TestPlatform::Close(FileHandle f) {
  std::string name = HandleName(f);
  // A run killed here leaves the file open until the test platform goes,
  // as the system closes a killed process's files.
  const bool fail = Injected("Close", name);
  // A failed close still releases the handle, as close(2) does.
  open_.erase(f);
  // The real close runs even when a failure was injected. The handle has left open_ by now, so the
  // destructor does not close it again.
  const DosError e = PlatformWrapper::Close(f);
  return fail ? fail_error_ : e;
}

DosError TestPlatform::FindEntry(const ShortString& name, int32_t* size) {
  if (Injected("FindEntry", NameOf(name))) return fail_error_;
  return PlatformWrapper::FindEntry(name, size);
}

DosError TestPlatform::FindNamesIn(const ShortString& dir, const char* const* names, int count,
                                   bool* found) {
  if (Injected("FindNamesIn", NameOf(dir))) return fail_error_;
  return PlatformWrapper::FindNamesIn(dir, names, count, found);
}

DosError TestPlatform::ClearAttributes(const ShortString& name) {
  if (Injected("ClearAttributes", NameOf(name))) return fail_error_;
  return PlatformWrapper::ClearAttributes(name);
}

DosError TestPlatform::Erase(const ShortString& name) {
  if (Injected("Erase", NameOf(name))) return fail_error_;
  return PlatformWrapper::Erase(name);
}

DosError TestPlatform::Rename(const ShortString& from, const ShortString& to) {
  // Both names form one text, so a name part can match the old name or the new one.
  if (Injected("Rename", NameOf(from) + " -> " + NameOf(to))) return fail_error_;
  return PlatformWrapper::Rename(from, to);
}

DosError TestPlatform::CreateNew(const ShortString& name, FileHandle* out) {
  if (Injected("CreateNew", NameOf(name))) return fail_error_;
  DosError e = Opened(name, PlatformWrapper::CreateNew(name, out), out);
  // Inspect gives the names in written_ the date today_, so only a success may add one.
  if (e == kNoError) written_.push_back(NameOf(name));
  return e;
}

DosError TestPlatform::Inspect(const ShortString& name, EntryInfo* info) {
  if (Injected("Inspect", NameOf(name))) return fail_error_;
  DosError e = PlatformWrapper::Inspect(name, info);
  if (e != kNoError) return e;
  const std::string n = NameOf(name);
  // Dates come from the test, not from the disk: 1 January 1980, or today_ for a name in written_.
  // A matching part in written_on_ is applied later and so overrides both; with several matches
  // the last one stands.
  info->Modified = LocalDate{1980, 1, 1};
  for (const auto& w : written_) {
    if (w == n) info->Modified = today_;
  }
  for (const auto& [part, date] : written_on_) {
    if (n.find(part) != std::string::npos) info->Modified = date;
  }
  for (const auto& part : read_only_) {
    if (n.find(part) != std::string::npos) info->Writable = false;
  }
  return kNoError;
}

DosError TestPlatform::LinkTarget(const ShortString& name, ShortString* target) {
  if (Injected("LinkTarget", NameOf(name))) return fail_error_;
  return PlatformWrapper::LinkTarget(name, target);
}

DosError TestPlatform::Replace(const ShortString& from, const ShortString& to) {
  if (Injected("Replace", NameOf(from) + " -> " + NameOf(to))) return fail_error_;
  DosError e = PlatformWrapper::Replace(from, to);
  if (e == kNoError) written_.push_back(NameOf(to));
  return e;
}

DosError TestPlatform::OpenScreen(const ShortString& name, FileHandle* out) {
  if (Injected("OpenScreen", NameOf(name))) return fail_error_;
  return Opened(name, PlatformWrapper::OpenScreen(name, out), out);
}

DosError TestPlatform::HardLink(FileHandle existing, const ShortString& to) {
  if (Injected("HardLink", HandleName(existing) + " -> " + NameOf(to))) return fail_error_;
  // The new name counts as written, not the one it was linked from.
  DosError e = PlatformWrapper::HardLink(existing, to);
  if (e == kNoError) written_.push_back(NameOf(to));
  return e;
}

DosError TestPlatform::MarkWritten(FileHandle f) {
  const std::string name = HandleName(f);
  if (Injected("MarkWritten", name)) return fail_error_;
  DosError e = PlatformWrapper::MarkWritten(f);
  if (e == kNoError) written_.push_back(name);
  return e;
}

DosError TestPlatform::Flush(const ShortString& name, bool replaces) {
  if (Injected("Flush", NameOf(name))) return fail_error_;
  return PlatformWrapper::Flush(name, replaces);
}

// The first rule that applies decides: an injected failure, locks_unavailable_, a fixed result,
// then a busy lock; the real lock is tried last. A busy lock is freed by the clock that Sleep
// moves: with until at 500 and the clock at 0, five sleeps of 100 free it.
LockResult TestPlatform::TryLockDirectory(const ShortString& dir) {
  const std::string n = NameOf(dir);
  if (Injected("TryLockDirectory", n)) return LockResult::kUnavailable;
  if (locks_unavailable_) return LockResult::kUnavailable;
  for (const auto& [part, result] : lock_results_) {
    if (n.find(part) != std::string::npos) return result;
  }
  for (const auto& [part, until] : busy_locks_) {
    // find would match an empty part in every name, so here it stands for the empty directory name
    // alone.
    const bool named = part.empty() ? n.empty() : n.find(part) != std::string::npos;
    if (named && clock_ms_ < until) return LockResult::kBusy;
  }
  return PlatformWrapper::TryLockDirectory(dir);
}

// Moves the test's clock without waiting. The interrupt time is reset to 0 once reached, so it
// raises one interrupt.
void TestPlatform::Sleep(int milliseconds) {
  clock_ms_ += milliseconds;
  if (interrupt_at_ms_ != 0 && clock_ms_ >= interrupt_at_ms_) {
    interrupt_pending_ = true;
    interrupt_at_ms_ = 0;
  }
}

DosError TestPlatform::ConsoleLine(const uint8_t* bytes, size_t n) {
  std::string text(reinterpret_cast<const char*>(bytes), n);
  // Lines of a failure's context are kept apart and bypass Injected, so they do not shift the
  // operation numbers or fail in their turn.
  if (WritingFailureContext()) {
    context_lines_.push_back(text);
    return kNoError;
  }
  if (Injected("ConsoleLine", text)) return fail_error_;
  lines_.push_back(text);
  colours_.push_back(colour_);
  // The line has just been added, so 1 means an interrupt after the first line.
  if (interrupt_line_ != 0 && static_cast<int>(lines_.size()) == interrupt_line_) {
    interrupt_pending_ = true;
  }
  return kNoError;
}

// Taking the interrupt clears it, so each one is reported once.
bool TestPlatform::TakeInterrupt() {
  bool was = interrupt_pending_;
  interrupt_pending_ = false;
  return was;
}

// Copies at most cap bytes and adds no NUL; the result is the number copied, so a longer path is
// cut.
size_t TestPlatform::ProgramPath(char* buf, size_t cap) {
  size_t n = std::min(cap, program_path_.size());
  std::memcpy(buf, program_path_.data(), n);
  return n;
}

// Throwing leaves the test process alive and, as a real exit would, keeps the code after the call
// from running.
void TestPlatform::Exit(int code) { throw ExitCalled{code}; }

}  // namespace talvero

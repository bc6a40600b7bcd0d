// A platform that forwards every operation to another one, so that a test
// (or a fault-injecting layer) overrides only what it wants to change.
#ifndef TALVERO_PLATFORM_PLATFORM_WRAPPER_H_
#define TALVERO_PLATFORM_PLATFORM_WRAPPER_H_

#include <cstdlib>

#include "platform/platform.h"

namespace talvero {

// Each override hands its arguments unchanged to the target and returns the answer as it comes, so
// handles, error numbers and out parameters are the target's own. The wrapper keeps no state
// besides the pointer. A subclass replaces single methods and reaches the wrapped behaviour
// through target() or the base method. Calls that the target makes on itself do not come back
// through the wrapper: an overridden Create changes nothing in how the target carries out its own
// CreateNew.
class PlatformWrapper : public Platform {
 public:
  // The pointer is kept without a check and never deleted here: it must not be null, and the
  // target must outlive the wrapper.
  explicit PlatformWrapper(Platform* target) : target_(target) {}

  DosError OpenExisting(const ShortString& name, uint8_t open_mode, FileHandle* out) override {
    return target_->OpenExisting(name, open_mode, out);
  }
  DosError OpenText(const ShortString& name, FileHandle* out) override {
    return target_->OpenText(name, out);
  }
  DosError Create(const ShortString& name, FileHandle* out) override {
    return target_->Create(name, out);
  }
  DosError Read(FileHandle f, void* buf, size_t n, size_t* got) override {
    return target_->Read(f, buf, n, got);
  }
  DosError Write(FileHandle f, const void* buf, size_t n, size_t* put) override {
    return target_->Write(f, buf, n, put);
  }
  // The handle goes back to the platform that issued it. A subclass that makes up handles of its
  // own has to catch them here and in the other calls that take one.
  DosError Close(FileHandle f) override { return target_->Close(f); }
  DosError FindEntry(const ShortString& name, int32_t* size) override {
    return target_->FindEntry(name, size);
  }
  DosError FindNamesIn(const ShortString& dir, const char* const* names, int count,
                       bool* found) override {
    return target_->FindNamesIn(dir, names, count, found);
  }
  DosError ClearAttributes(const ShortString& name) override {
    return target_->ClearAttributes(name);
  }
  DosError Erase(const ShortString& name) override { return target_->Erase(name); }
  DosError Rename(const ShortString& from, const ShortString& to) override {
    return target_->Rename(from, to);
  }
  DosError CreateNew(const ShortString& name, FileHandle* out) override {
    return target_->CreateNew(name, out);
  }
  DosError Inspect(const ShortString& name, EntryInfo* info) override {
    return target_->Inspect(name, info);
  }
  DosError LinkTarget(const ShortString& name, ShortString* target) override {
    return target_->LinkTarget(name, target);
  }
  DosError Replace(const ShortString& from, const ShortString& to) override {
    return target_->Replace(from, to);
  }
  DosError OpenScreen(const ShortString& name, FileHandle* out) override {
    return target_->OpenScreen(name, out);
  }
  DosError HardLink(FileHandle existing, const ShortString& to) override {
    return target_->HardLink(existing, to);
  }
  DosError MarkWritten(FileHandle f) override { return target_->MarkWritten(f); }
  DosError Flush(const ShortString& name, bool replaces) override {
    return target_->Flush(name, replaces);
  }
  // The attribute is repeated on the override because C++ does not inherit it: a call through the
  // wrapper's type would otherwise drop the result without a warning.
  [[nodiscard]] LockResult TryLockDirectory(const ShortString& dir) override {
    return target_->TryLockDirectory(dir);
  }
  // No directory is passed, so the wrapper cannot tell which lock is meant. A subclass that
  // answers TryLockDirectory without forwarding still sends this call to the target unless it
  // overrides both.
  void UnlockDirectory() override { target_->UnlockDirectory(); }
  DosError IdentifyDirectory(const ShortString& dir, DirectoryId* id) override {
    return target_->IdentifyDirectory(dir, id);
  }

  void StartConsole() override { target_->StartConsole(); }
  DosError ConsoleLine(const uint8_t* bytes, size_t n) override {
    return target_->ConsoleLine(bytes, n);
  }
  void ConsoleColour(uint8_t attr) override { target_->ConsoleColour(attr); }
  // Asking can use up the answer: the Windows platform clears its flag as it reads it, so a
  // subclass should ask the target once for each call it receives.
  [[nodiscard]] bool TakeInterrupt() override { return target_->TakeInterrupt(); }
  void DiscardTypeAhead() override { target_->DiscardTypeAhead(); }
  void StandardOutput(const char* bytes, size_t n) override { target_->StandardOutput(bytes, n); }

  [[nodiscard]] LocalDate Today() override { return target_->Today(); }
  [[nodiscard]] LocalTime Now() override { return target_->Now(); }
  // The clock calls are forwarded one by one. A subclass whose Sleep only advances a pretended
  // time must override this too, or the measured time stays the target's.
  [[nodiscard]] int64_t Milliseconds() override { return target_->Milliseconds(); }
  void Sleep(int milliseconds) override { target_->Sleep(milliseconds); }
  [[nodiscard]] size_t ProgramPath(char* buf, size_t cap) override {
    return target_->ProgramPath(buf, cap);
  }
  [[noreturn]] void Exit(int code) override {
    target_->Exit(code);
    // Returning from a [[noreturn]] function is undefined behaviour, so the path is closed here;
    // _Exit runs no atexit handlers and no static destructors.
    std::_Exit(code);  // not reached; the compiler cannot see through the call
  }

  [[nodiscard]] size_t FullName(const ShortString& name, char* buf, size_t cap) override {
    return target_->FullName(name, buf, cap);
  }
  DosError CanCreateIn(const ShortString& directory) override {
    return target_->CanCreateIn(directory);
  }
  int NameOfUtf8(const ShortString& utf8, ShortString* name) override {
    return target_->NameOfUtf8(utf8, name);
  }

  DosError SizeOfOpen(FileHandle f, int64_t* size) override { return target_->SizeOfOpen(f, size); }
  DosError ReadAt(FileHandle f, int64_t offset, void* buf, size_t n, size_t* got) override {
    return target_->ReadAt(f, offset, buf, n, got);
  }
  DosError StampOfOpen(FileHandle f, FileStamp* stamp) override {
    return target_->StampOfOpen(f, stamp);
  }
  DosError DataRange(FileHandle f, int64_t from, int64_t* data, int64_t* hole) override {
    return target_->DataRange(f, from, data, hole);
  }
  [[nodiscard]] ShortString SystemReason(DosError error) override {
    return target_->SystemReason(error);
  }

 protected:
  // For subclasses: a call through this pointer skips their own overrides, while a plain call to
  // the same method would enter them again.
  Platform* target() { return target_; }

 private:
  Platform* target_;
};

}  // namespace talvero

#endif  // TALVERO_PLATFORM_PLATFORM_WRAPPER_H_

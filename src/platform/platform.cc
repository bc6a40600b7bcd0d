#include "platform/platform.h"

#include <optional>

#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/native_platform.h"
#include "platform/platform_wrapper.h"

namespace talvero {

namespace {

// Every operation of the program passes here on its way to the platform
// in use: the names that files are opened and created by are kept by handle
// (files.h), and a file operation that fails leaves its context for the
// failure's context line (fatal.h). Any other operation clears the context,
// so only the operation right before a Fail can have left it.
class ContextPlatform : public PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;

  DosError OpenExisting(const ShortString& name, uint8_t open_mode, FileHandle* out) override {
    return Opened("opening", name, PlatformWrapper::OpenExisting(name, open_mode, out), out);
  }
  DosError OpenText(const ShortString& name, FileHandle* out) override {
    return Opened("opening", name, PlatformWrapper::OpenText(name, out), out);
  }
  DosError Create(const ShortString& name, FileHandle* out) override {
    return Opened("creating", name, PlatformWrapper::Create(name, out), out);
  }
  DosError Read(FileHandle f, void* buf, size_t n, size_t* got) override {
    return OnHandle("reading", f, PlatformWrapper::Read(f, buf, n, got));
  }
  DosError Write(FileHandle f, const void* buf, size_t n, size_t* put) override {
    return OnHandle("writing", f, PlatformWrapper::Write(f, buf, n, put));
  }
  DosError Close(FileHandle f) override {
    ShortString name = OpenFileName(f);
    // The handle is released whatever the outcome.
    ForgetFileName(f);
    return Noted("closing", name, PlatformWrapper::Close(f));
  }
  DosError FindEntry(const ShortString& name, int32_t* size) override {
    return Noted("looking for", name, PlatformWrapper::FindEntry(name, size));
  }
  DosError ClearAttributes(const ShortString& name) override {
    return Noted("clearing the attributes of", name, PlatformWrapper::ClearAttributes(name));
  }
  DosError Erase(const ShortString& name) override {
    return Noted("deleting", name, PlatformWrapper::Erase(name));
  }
  DosError Rename(const ShortString& from, const ShortString& to) override {
    DosError e = PlatformWrapper::Rename(from, to);
    if (e == kNoError) {
      ClearFailureContext();
    } else {
      SetFailureContext("renaming", from + " to " + to);
    }
    return e;
  }

  DosError CreateNew(const ShortString& name, FileHandle* out) override {
    return Opened("creating", name, PlatformWrapper::CreateNew(name, out), out);
  }
  DosError Inspect(const ShortString& name, EntryInfo* info) override {
    return Noted("looking for", name, PlatformWrapper::Inspect(name, info));
  }
  DosError LinkTarget(const ShortString& name, ShortString* target) override {
    return Noted("following the link", name, PlatformWrapper::LinkTarget(name, target));
  }
  DosError Replace(const ShortString& from, const ShortString& to) override {
    DosError e = PlatformWrapper::Replace(from, to);
    if (e == kNoError) {
      ClearFailureContext();
    } else {
      SetFailureContext("replacing", to + " with " + from);
    }
    return e;
  }
  DosError OpenScreen(const ShortString& name, FileHandle* out) override {
    return Opened("opening", name, PlatformWrapper::OpenScreen(name, out), out);
  }
  DosError HardLink(FileHandle existing, const ShortString& to) override {
    return Noted("linking", to, PlatformWrapper::HardLink(existing, to));
  }
  DosError MarkWritten(FileHandle f) override {
    return OnHandle("setting the time of", f, PlatformWrapper::MarkWritten(f));
  }
  DosError Flush(const ShortString& name, bool replaces) override {
    return Noted("writing", name, PlatformWrapper::Flush(name, replaces));
  }
  LockResult TryLockDirectory(const ShortString& dir) override {
    ClearFailureContext();
    return PlatformWrapper::TryLockDirectory(dir);
  }

  void StartConsole() override {
    ClearFailureContext();
    PlatformWrapper::StartConsole();
  }
  DosError ConsoleLine(const uint8_t* bytes, size_t n) override {
    ClearFailureContext();
    return PlatformWrapper::ConsoleLine(bytes, n);
  }

  DosError SizeOfOpen(FileHandle f, int64_t* size) override {
    return OnHandle("reading", f, PlatformWrapper::SizeOfOpen(f, size));
  }
  DosError ReadAt(FileHandle f, int64_t offset, void* buf, size_t n, size_t* got) override {
    return OnHandle("reading", f, PlatformWrapper::ReadAt(f, offset, buf, n, got));
  }

 private:
  static DosError Noted(const char* doing, const ShortString& name, DosError error) {
    if (error == kNoError) {
      ClearFailureContext();
    } else {
      SetFailureContext(doing, name);
    }
    return error;
  }
  static DosError Opened(const char* doing, const ShortString& name, DosError error,
                         FileHandle* out) {
    if (error == kNoError) RememberFileName(*out, name);
    return Noted(doing, name, error);
  }
  static DosError OnHandle(const char* doing, FileHandle f, DosError error) {
    if (error == kNoError) {
      ClearFailureContext();
    } else {
      SetFailureContext(doing, OpenFileName(f));
    }
    return error;
  }
};

NativePlatform real_platform;
// The platform installed now, and the wrapper in front of it.
Platform* installed = &real_platform;
std::optional<ContextPlatform> in_use;

void Install(Platform* platform) {
  installed = platform;
  in_use.emplace(platform);
  ClearFailureContext();
}

}  // namespace

Platform& Sys() {
  if (!in_use) in_use.emplace(installed);
  return *in_use;
}

ScopedPlatform::ScopedPlatform(Platform* platform) : previous_(installed) { Install(platform); }

ScopedPlatform::~ScopedPlatform() { Install(previous_); }

}  // namespace talvero

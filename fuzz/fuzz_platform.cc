/*
 * Keeps files as byte strings in a map and hands out handles from a second map, so a whole run
 * stays in memory. Opening for reading or writing ends in OpenFile, which records the name, a
 * position and whether writing is allowed. Later calls on a handle look the file up again by that
 * name, so they see its current bytes. A missing file is an ordinary DOS error for the program to
 * deal with, while using a handle that is not open breaks a property and aborts through
 * FUZZ_CHECK.
 */
#include "fuzz_platform.h"

#include <algorithm>
#include <cstring>

#include "calls/call_table.h"
#include "platform/dos_error.h"
#include "platform/files.h"

namespace talvero {

FuzzPlatform::FuzzPlatform() {
  // Empties the process-wide table, so a target has to prefill it after constructing the platform,
  // not before.
  ClearCallTable();
  FileMode = 0;
}

FuzzPlatform::~FuzzPlatform() = default;

const std::string* FuzzPlatform::GetFile(const std::string& name) const {
  // The pointer leads into the map: later writes to the file show through it, and erasing or
  // renaming the file ends its life.
  auto it = files_.find(name);
  return it == files_.end() ? nullptr : &it->second;
}

DosError FuzzPlatform::OpenFile(const std::string& name, bool writing, FileHandle* out) {
  if (!writing && files_.count(name) == 0) return kErrFileNotFound;
  // Opening for writing creates the file or empties an existing one, so Write can simply append.
  if (writing) files_[name].clear();
  *out = next_++;
  // Numbers only count up from 3, so a closed handle is not reissued and its late use is caught.
  open_[*out] = Open{name, 0, writing};
  return kNoError;
}

DosError FuzzPlatform::OpenExisting(const ShortString& name, uint8_t, FileHandle* out) {
  // Only this open obeys the flag; OpenText still finds the same files.
  if (!records_openable_) return kErrFileNotFound;
  return OpenFile(Str(name), false, out);
}

DosError FuzzPlatform::OpenText(const ShortString& name, FileHandle* out) {
  return OpenFile(Str(name), false, out);
}

DosError FuzzPlatform::Create(const ShortString& name, FileHandle* out) {
  // Refused here because OpenFile would create an entry under the empty name.
  if (name.empty()) return kErrFileNotFound;
  return OpenFile(Str(name), true, out);
}

DosError FuzzPlatform::Read(FileHandle f, void* buf, size_t n, size_t* got) {
  auto it = open_.find(f);
  FUZZ_CHECK(it != open_.end(), "read of a handle that is not open");
  const std::string& bytes = files_[it->second.Name];
  // Clamping keeps the subtraction from wrapping if the file has shrunk below Pos. With 10 bytes,
  // Pos 8 and n 5, left is 2 and two bytes are read; at the end *got is 0, still without an error.
  size_t left = bytes.size() - std::min(bytes.size(), it->second.Pos);
  *got = std::min(n, left);
  if (*got != 0) std::memcpy(buf, bytes.data() + it->second.Pos, *got);
  it->second.Pos += *got;
  return kNoError;
}

DosError FuzzPlatform::SizeOfOpen(FileHandle f, int64_t* size) {
  auto it = open_.find(f);
  FUZZ_CHECK(it != open_.end(), "size of a handle that is not open");
  *size = static_cast<int64_t>(files_[it->second.Name].size());
  return kNoError;
}

// The in-memory files are told apart by their size alone.
DosError FuzzPlatform::StampOfOpen(FileHandle f, FileStamp* stamp) {
  auto it = open_.find(f);
  FUZZ_CHECK(it != open_.end(), "stamp of a handle that is not open");
  *stamp = FileStamp{};
  stamp->Size = static_cast<int64_t>(files_[it->second.Name].size());
  return kNoError;
}

// Leaves the handle's own position alone, so it can be mixed with Read. An offset past the end is
// pulled back to the size and yields 0 bytes.
DosError FuzzPlatform::ReadAt(FileHandle f, int64_t offset, void* buf, size_t n, size_t* got) {
  auto it = open_.find(f);
  FUZZ_CHECK(it != open_.end(), "read of a handle that is not open");
  FUZZ_CHECK(offset >= 0, "read at a negative offset");
  const std::string& bytes = files_[it->second.Name];
  const size_t at = std::min(bytes.size(), static_cast<size_t>(offset));
  *got = std::min(n, bytes.size() - at);
  if (*got != 0) std::memcpy(buf, bytes.data() + at, *got);
  return kNoError;
}

DosError FuzzPlatform::DataRange(FileHandle f, int64_t from, int64_t* data, int64_t* hole) {
  auto it = open_.find(f);
  FUZZ_CHECK(it != open_.end(), "data range of a handle that is not open");
  FUZZ_CHECK(from >= 0, "data range at a negative offset");
  // Everything from the offset to the end is one data range: size 10 and from 4 give 4 and 10. At
  // or past the end both results equal from, an empty range.
  const int64_t size = static_cast<int64_t>(files_[it->second.Name].size());
  *data = from;
  *hole = from < size ? size : from;
  return kNoError;
}

DosError FuzzPlatform::Write(FileHandle f, const void* buf, size_t n, size_t* put) {
  auto it = open_.find(f);
  FUZZ_CHECK(it != open_.end() && it->second.Writing, "write to a handle not open for writing");
  files_[it->second.Name].append(static_cast<const char*>(buf), n);
  *put = n;
  return kNoError;
}

DosError FuzzPlatform::Close(FileHandle f) {
  // The erase inside the check is what closes the handle, so the condition must be evaluated in
  // every build.
  FUZZ_CHECK(open_.erase(f) == 1, "close of a handle that is not open");
  return kNoError;
}

DosError FuzzPlatform::FindEntry(const ShortString& name, int32_t* size) {
  auto it = files_.find(Str(name));
  if (it == files_.end()) return kErrFileNotFound;
  *size = static_cast<int32_t>(it->second.size());
  return kNoError;
}

DosError FuzzPlatform::FindNamesIn(const ShortString& dir, const char* const* names, int count,
                                   bool* found) {
  // The two parts are joined without a separator, so dir has to end in its own slash.
  for (int i = 0; i < count; ++i) found[i] = files_.count(Str(dir + names[i])) != 0;
  return kNoError;
}

DosError FuzzPlatform::ClearAttributes(const ShortString& name) {
  return files_.count(Str(name)) != 0 ? kNoError : kErrFileNotFound;
}

DosError FuzzPlatform::Erase(const ShortString& name) {
  return files_.erase(Str(name)) == 1 ? kNoError : kErrFileNotFound;
}

DosError FuzzPlatform::Rename(const ShortString& from, const ShortString& to) {
  auto it = files_.find(Str(from));
  if (it == files_.end()) return kErrFileNotFound;
  // An existing target is refused, even when both names are the same; Replace overwrites it
  // instead.
  if (files_.count(Str(to)) != 0) return kErrAccessDenied;
  // The bytes are moved out first because erasing the entry destroys its string.
  std::string bytes = std::move(it->second);
  files_.erase(it);
  files_[Str(to)] = std::move(bytes);
  return kNoError;
}

DosError FuzzPlatform::CreateNew(const ShortString& name, FileHandle* out) {
  if (name.empty()) return kErrFileNotFound;
  // Must come before OpenFile, which would empty the existing file.
  if (files_.count(Str(name)) != 0) return kErrAccessDenied;
  return OpenFile(Str(name), true, out);
}

DosError FuzzPlatform::Inspect(const ShortString& name, EntryInfo* info) {
  *info = EntryInfo();
  auto it = files_.find(Str(name));
  if (it == files_.end()) return kErrFileNotFound;
  info->Kind = EntryKind::kFile;
  info->Writable = true;
  info->Size = static_cast<int32_t>(it->second.size());
  info->Modified = LocalDate{1980, 1, 1};
  return kNoError;
}

DosError FuzzPlatform::Replace(const ShortString& from, const ShortString& to) {
  auto it = files_.find(Str(from));
  if (it == files_.end()) return kErrFileNotFound;
  std::string bytes = std::move(it->second);
  files_.erase(it);
  files_[Str(to)] = std::move(bytes);
  return kNoError;
}

DosError FuzzPlatform::MarkWritten(FileHandle f) {
  FUZZ_CHECK(open_.count(f) == 1, "time set on a handle that is not open");
  return kNoError;
}

DosError FuzzPlatform::ConsoleLine(const uint8_t* bytes, size_t n) {
  std::string line(reinterpret_cast<const char*>(bytes), n);
  // The line is copied before this check so that a failure can print the text that was too long.
  FUZZ_CHECK(n <= 255, line);
  lines_.push_back(std::move(line));
  return kNoError;
}

size_t FuzzPlatform::ProgramPath(char* buf, size_t cap) {
  static const char kPath[] = "/fuzz/talvero";
  // Leaves out the terminating zero, so callers must use the returned length: 13 in full, or 5
  // with "/fuzz" when cap is 5.
  size_t n = std::min(cap, sizeof kPath - 1);
  std::memcpy(buf, kPath, n);
  return n;
}

// Unwinds to FuzzExitCodeOf, which turns the exception back into the exit code.
void FuzzPlatform::Exit(int code) { throw FuzzExit{code}; }

}  // namespace talvero

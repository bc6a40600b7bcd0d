// Operations on whole files by name. Unlike the rest of the program they
// report most failures through their result; only an outright read or write
// failure inside DuplicateFile, or a failed close there, ends the run.
#ifndef TALVERO_FILEUTIL_FILE_UTILS_H_
#define TALVERO_FILEUTIL_FILE_UTILS_H_

#include <cstdint>

#include "platform/dos_error.h"
#include "platform/platform.h"
#include "text/short_string.h"

namespace talvero {

// True when an entry of any kind has the name.
[[nodiscard]] bool FileExists(const ShortString& name);
// The entry's size in bytes; 0 when there is none.
[[nodiscard]] int32_t FileSizeOf(const ShortString& name);
// Clears the attributes, then deletes; true when the file was deleted.
[[nodiscard]] bool EraseFile(const ShortString& name);

// Laid out by hand: clang-format 14 takes the attribute for the start of a
// braced list.
// clang-format off
enum class [[nodiscard]] DuplicateResult : uint8_t {
  kCopied = 0,           // every block read was written whole
  kSameName = 1,         // names equal byte for byte; nothing done
  kSourceNotOpened = 2,  // nothing done
  kDestNotCreated = 3,   // source opened and closed, nothing written
  kShortCopy = 4,        // a write took fewer bytes; a shortened copy remains
};
// clang-format on

// Copies source to a new file of the destination name through one 8192-byte
// buffer, opening the source with the open mode then in force.
DuplicateResult DuplicateFile(const ShortString& source, const ShortString& dest);

// Copies source, opened read-only, to a new file dest (which must not
// exist) through one 8192-byte buffer. No error when every byte was written;
// otherwise the error number, kErrDiskFull for a write that took fewer
// bytes, and a partial dest may remain. Never ends the run.
DosError CopyToNewFile(const ShortString& source, const ShortString& dest);
// The same from a file open for reading, from where it stands.
DosError CopyOpenToNewFile(FileHandle from, const ShortString& dest);

// True when both files, opened read-only, were read to their ends and hold
// the same bytes. Any failure gives false, never the end of the run: the
// caller then does what it does with files that differ.
[[nodiscard]] bool SameContents(const ShortString& a, const ShortString& b);
// The same for two files open for reading, from where they stand; they
// stay open.
[[nodiscard]] bool SameOpenContents(FileHandle a, FileHandle b);
// True when the file open for reading holds, from where it stands to its
// end, exactly the n bytes given.
[[nodiscard]] bool OpenHoldsBytes(FileHandle f, const uint8_t* bytes, size_t n);

}  // namespace talvero

#endif  // TALVERO_FILEUTIL_FILE_UTILS_H_

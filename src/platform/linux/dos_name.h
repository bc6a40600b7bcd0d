// DOS-style names on a case-sensitive Linux file system.
//
// A name is cut to its first 79 bytes and ends at a NUL byte; "\" is the
// directory separator as much as "/" is; the spaces that end a component
// are not part of it. Each component is then looked up in its directory:
// the entry of the exact spelling when there is one, else the first, in
// byte order, of the entries that equal it without regard to the case of
// a..z. "*" and "?" are ordinary bytes. Empty components, "." and ".."
// mean what they mean on Linux.
//
// A name whose entries all exist in the spelling given costs one lstat, and
// one whose last component alone is missing costs two and a search of its
// directory; only other names are looked up component by component.
//
// Matching never changes a name's length, so the Linux path of a name is
// never longer than 79 bytes. No operation allocates: directories are read
// with getdents64 into a buffer on the stack.
#ifndef TALVERO_PLATFORM_LINUX_DOS_NAME_H_
#define TALVERO_PLATFORM_LINUX_DOS_NAME_H_

#include <sys/stat.h>

#include <cstddef>

#include "platform/dos_error.h"
#include "platform/dos_name_cut.h"
#include "text/short_string.h"

namespace talvero {

// How far the lookup of a name got.
enum class NameLookup {
  kFound,             // every component exists (the last one too)
  kLastMissing,       // every directory exists; the last component does not
  kDirectoryMissing,  // a directory on the way does not exist
};

struct LinuxName {
  char Path[kDosNameMax + 1];  // NUL-terminated
  size_t Length;
  NameLookup Lookup;
  // The lstat of the whole path, when the lookup was kFound and it could be
  // had (a name ending in "/" after a file cannot): what the operation on
  // the name would otherwise ask for again. LstatOf gives it.
  bool HasEntry;
  struct stat Entry;
};

// lstat of the resolved name, from the lookup when it was had there.
[[nodiscard]] int LstatOf(const LinuxName& name, struct stat* st);

// The name in Linux form, before any lookup: cut, ended at a NUL,
// separators turned to "/", the spaces that end each component dropped.
// Gives the length; out has room for kDosNameMax + 1 bytes and is
// NUL-terminated.
[[nodiscard]] size_t TranslateDosName(const ShortString& name, char* out);

// Translates the name and looks up each component, giving every component
// found the spelling of its entry. Components after a missing one keep the
// spelling of the name. Gives 0, kErrFileNotFound for a name that is empty
// once translated, or the error number of a lookup that failed otherwise
// than by a missing entry (a file used as a directory, a directory that may
// not be searched, a link loop).
DosError ResolveDosName(const ShortString& name, LinuxName* out);

// The error number for errno from an operation on a resolved name: ENOENT
// is "path not found" when a directory on the way was missing, else "file
// not found".
DosError NameError(int err, const LinuxName& name);

// Which of the names (single components, NUL-terminated, at most
// kMaxNamesAtOnce) have an entry in the directory of the Linux path dir,
// matched as a component is, without regard to case: found[i] for
// names[i]. One read of the directory for all of them.
DosError FindNamesInDirectory(const char* dir, const char* const* names, int count, bool* found);

// ResolveDosName for a name that must already have an entry: its error, or
// the error of the missing entry.
[[nodiscard]] DosError ResolveExisting(const ShortString& name, LinuxName* out);
// ResolveDosName for a name that an entry is to take, in place of one it
// may have: path not found when a directory on the way is missing.
[[nodiscard]] DosError ResolveTarget(const ShortString& name, LinuxName* out);
// ResolveTarget for a name that is to be made: also access denied when an
// entry of the name exists (in any letter case).
[[nodiscard]] DosError ResolveNewName(const ShortString& name, LinuxName* out);

}  // namespace talvero

#endif  // TALVERO_PLATFORM_LINUX_DOS_NAME_H_

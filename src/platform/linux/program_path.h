// The program's own path on Linux: the path it was started by, so that a
// link to the program in a node's directory reads that directory's
// TALVERO.CTL. The first argument as given is made absolute against the
// current directory, with "." and ".." steps taken out by their names alone
// (no link is followed), or, when it holds no "/", looked up in PATH as the
// shell looks up a command. No heap: every path is built in the caller's
// buffer.
#ifndef TALVERO_PLATFORM_LINUX_PROGRAM_PATH_H_
#define TALVERO_PLATFORM_LINUX_PROGRAM_PATH_H_

#include <cstddef>

namespace talvero {

// Joins `path` to `cwd` when it is relative and takes out empty, "." and
// ".." steps ("/.." stays "/"). Writes the result to out (cap bytes, not
// terminated) and gives its length; 0 when it does not fit or path is
// empty.
[[nodiscard]] size_t AbsolutePath(const char* cwd, const char* path, char* out, size_t cap);

// The path a program named `argv0` was started by, absolute, into out.
// With a "/" in argv0: AbsolutePath(cwd, argv0). Without one: the first
// entry of `search_path` (the value of PATH, ":"-separated; an empty entry
// is the current directory) that holds an executable regular file of that
// name. Gives the length, or 0 when it cannot be told.
[[nodiscard]] size_t StartedPath(const char* argv0, const char* cwd, const char* search_path,
                                 char* out, size_t cap);

}  // namespace talvero

#endif  // TALVERO_PLATFORM_LINUX_PROGRAM_PATH_H_

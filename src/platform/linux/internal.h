// What the Linux platform's files share: writing every byte of a buffer,
// the local calendar date of a moment, and whether a file system orders a
// renamed file's data before the rename.
// Only the Linux platform's own sources include it.
#ifndef TALVERO_PLATFORM_LINUX_INTERNAL_H_
#define TALVERO_PLATFORM_LINUX_INTERNAL_H_

#include <cstddef>
#include <ctime>

#include "platform/platform.h"

namespace talvero::posix {

// Writes all bytes, retrying interrupted and short writes. 0 or errno; a
// write that takes nothing counts as a full disk.
[[nodiscard]] int WriteAll(int fd, const char* bytes, size_t n, size_t* put);
[[nodiscard]] int WriteAll(int fd, const char* bytes, size_t n);

// The local calendar date of t; LocalDate{} when it cannot be told.
[[nodiscard]] LocalDate LocalDateOf(time_t t);

// rename_order.cc: whether the file system of a device writes a
// file's data before a rename that puts it in the place of another file;
// false when it cannot be told.
[[nodiscard]] bool OrdersReplacingRenames(unsigned long long device);
// One line of /proc/self/mountinfo: *is_device when it is the mount of the
// device major:minor, and then whether that file system so orders.
[[nodiscard]] bool MountLineOrdersRenames(const char* line, unsigned major, unsigned minor,
                                          bool* is_device);

}  // namespace talvero::posix

#endif  // TALVERO_PLATFORM_LINUX_INTERNAL_H_

// What the Linux platform's files share: writing every byte of a buffer,
// and the local calendar date of a moment.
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

}  // namespace talvero::posix

#endif  // TALVERO_PLATFORM_LINUX_INTERNAL_H_

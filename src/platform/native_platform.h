// The real platform of the system the program is built for.
#ifndef TALVERO_PLATFORM_NATIVE_PLATFORM_H_
#define TALVERO_PLATFORM_NATIVE_PLATFORM_H_

#ifdef _WIN32
#include "platform/windows/windows_platform.h"
#else
#include "platform/linux/linux_platform.h"
#endif

namespace talvero {

#ifdef _WIN32
using NativePlatform = WindowsPlatform;
#else
using NativePlatform = LinuxPlatform;
#endif

}  // namespace talvero

#endif  // TALVERO_PLATFORM_NATIVE_PLATFORM_H_

#include "platform/platform.h"

#include "platform/linux_platform.h"

namespace talvero {

namespace {

LinuxPlatform real_platform;
Platform* installed = nullptr;

}  // namespace

Platform& Sys() { return installed != nullptr ? *installed : real_platform; }

void SetPlatform(Platform* platform) { installed = platform; }

}  // namespace talvero

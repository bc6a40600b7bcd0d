#include "platform/platform.h"

#include "platform/native_platform.h"

namespace talvero {

namespace {

NativePlatform real_platform;
Platform* installed = nullptr;

}  // namespace

Platform& Sys() { return installed != nullptr ? *installed : real_platform; }

void SetPlatform(Platform* platform) { installed = platform; }

}  // namespace talvero

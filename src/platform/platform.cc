/*
 * Holds one process-wide pointer to the platform in use, which nested scopes swap and put back.
 */
#include "platform/platform.h"

#include "platform/native_platform.h"

namespace talvero {

namespace {

NativePlatform real_platform;
// The platform installed now.
Platform* installed = &real_platform;

}  // namespace

Platform& Sys() { return *installed; }

// The platform is borrowed, never deleted here, so it must outlive the scope.
ScopedPlatform::ScopedPlatform(Platform* platform) : previous_(installed) { installed = platform; }

ScopedPlatform::~ScopedPlatform() { installed = previous_; }

}  // namespace talvero

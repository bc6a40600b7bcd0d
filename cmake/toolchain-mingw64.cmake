# Cross-building for 64-bit Windows with Debian's mingw-w64 compilers (the
# posix thread model, which GoogleTest needs):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
# Test programs run under wine; without a wine command they fail at once
# with a message that says what to install.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TALVERO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TALVERO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALVERO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TALVERO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TALVERO_MINGW_PREFIX} ${TALVERO_MINGW_EXTRA_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TALVERO_WINE wine)
if(TALVERO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TALVERO_WINE})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/no-wine.sh)
endif()

# The compiler's and the linker's options, set on each target of this build
# rather than on the whole directory, so that what a target is built with is
# found beside the target.
#   talvero_target_options(<target>)
# Warnings (errors with TALVERO_WERROR), the sanitizers with TALVERO_SANITIZE
# and, on Windows, a program without DLLs to ship: the C++ runtime and the
# thread library linked in.
function(talvero_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(TALVERO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(TALVERO_SANITIZE)
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(WIN32)
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()

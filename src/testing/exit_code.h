// How a part of the program ended, on a platform whose Exit throws.
// Header-only, so that the fuzz targets can use it beside the unit tests.
#ifndef TALVERO_TESTING_EXIT_CODE_H_
#define TALVERO_TESTING_EXIT_CODE_H_

namespace talvero {

// Runs fn on a platform whose Exit throws `Thrown` with the exit code as
// its Code; the exit code when the run ended there, -1 when it returned.
template <typename Thrown, typename Fn>
int ExitCodeThrownAs(Fn fn) {
  try {
    fn();
  } catch (const Thrown& e) {
    return e.Code;
  }
  return -1;
}

}  // namespace talvero

#endif  // TALVERO_TESTING_EXIT_CODE_H_

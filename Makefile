# Convenience wrapper around CMake.
#   make demo and make test first run scripts/setup.sh, which installs what
#   they need, when its quick check finds something missing.
#   make        Release build: build/talvero
#   make test   Debug build with AddressSanitizer and UndefinedBehaviorSanitizer
#               in build-test/, every test through ctest; then the
#               whole-program tests once more on the Release program, built
#               with them in build-release/; then a short run of each fuzz
#               target when clang's fuzzer runtime is installed; it prints
#               the build's progress and the tests' results
#   make fuzz   the libFuzzer targets, built with clang in build-fuzz/
#   make bench  the benchmarks: generates its inputs and prints a table
#   make format lays out the C++ sources as .clang-format says (clang-format)
#   make format-check   fails, naming the lines, when a C++ source is not laid
#               out so (CI runs it); it changes no file
#   make demo   Release build, then a small demo BBS under build/demo/: its
#               record files made from examples/demo/calls.txt, a run of
#               talvero there, and both screens shown as a caller sees them
#   make install   installs the programs, man pages and example control file
#               under PREFIX (default /usr/local), below DESTDIR when given
#   make uninstall removes what make install put under PREFIX (and DESTDIR),
#               and the directories it made when they are left empty; it
#               builds nothing
#   make package   a Debian package of the Release build (installed under
#               /usr), in build/
#   make windows   talvero.exe, talvero-schedule.exe, talvero-view.exe,
#               talvero-dump.exe and talvero-mkdemo.exe for 64-bit Windows
#               in build-windows/ (mingw-w64 cross compiler)
#   make package-windows   the zip of the Windows programs, documents and demo
#   make test-windows   the unit tests built for Windows and run under wine,
#               then the differential: the Linux and the Windows program on
#               DIFF_INSTALLATIONS generated installations, compared byte
#               for byte (talvero_differential, built in build/); then the
#               zip as a Windows sysop meets it
BUILD      ?= build
TEST_BUILD ?= build-test
RELEASE_TEST_BUILD ?= build-release
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
DEMO_DIR   ?= $(BUILD)/demo
PREFIX     ?= /usr/local
SETUP      := scripts/setup.sh

# Only CMake's and the compiler's own lines, no make chatter.
MAKEFLAGS += --no-print-directory
# Recipes whose output is filtered keep the exit status of the command.
SHELL := bash
WINDOWS_BUILD      ?= build-windows
WINDOWS_TEST_BUILD ?= $(WINDOWS_BUILD)/test
WINDOWS_TOOLCHAIN  := $(CURDIR)/cmake/toolchain-mingw64.cmake
GTEST_SOURCE       ?= /usr/src/googletest
WINDOWS_GTEST      := $(CURDIR)/$(WINDOWS_BUILD)/googletest-install
WINE_ENV           := WINEPREFIX=$(CURDIR)/$(WINDOWS_BUILD)/wine WINEDEBUG=-all
DIFF_INSTALLATIONS ?= 400

.PHONY: all build test fuzz bench format format-check demo install uninstall package clean windows package-windows test-windows

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTALVERO_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS)

test:
	@bash $(SETUP) --check test >/dev/null || bash $(SETUP) test
	@# CMake's status lines (compiler checks, packages found) only when
	@# something is wrong; ctest's results without its "Start" lines.
	cmake -S . -B $(TEST_BUILD) --log-level=NOTICE \
	  -DCMAKE_BUILD_TYPE=Debug -DTALVERO_SANITIZE=ON -DTALVERO_WERROR=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	set -o pipefail; cd $(TEST_BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS) | \
	  grep --line-buffered -v '^ *Start  *[0-9]*: '
	@# The program as it ships is optimized and has no sanitizers: the
	@# whole-program tests (label "program") run on it too.
	cmake -S . -B $(RELEASE_TEST_BUILD) --log-level=NOTICE \
	  -DCMAKE_BUILD_TYPE=Release -DTALVERO_WERROR=ON
	cmake --build $(RELEASE_TEST_BUILD) -j $(JOBS) --target talvero_program_tests
	set -o pipefail; cd $(RELEASE_TEST_BUILD) && \
	  ctest --output-on-failure --no-tests=error -j $(JOBS) -L program | \
	  grep --line-buffered -v '^ *Start  *[0-9]*: '
	@bash fuzz/smoke $(FUZZ_BUILD)

fuzz:
	bash fuzz/build $(FUZZ_BUILD)

bench:
	bash bench/run
	bash bench/binkd
	bash bench/stats

# The layout is applied to the whole tree at once, in a commit of its own.
# format-check looks at the same files as format.
FORMAT_FILES := find src tests fuzz bench \( -name '*.cc' -o -name '*.h' \) -print0
# Both say what to install when clang-format is missing.
NEED_CLANG_FORMAT = @command -v clang-format >/dev/null 2>&1 || { echo "make $@: there is no" \
  "clang-format command; install it with: bash scripts/setup.sh" >&2; exit 1; }

format:
	$(NEED_CLANG_FORMAT)
	$(FORMAT_FILES) | xargs -0 clang-format -i

format-check:
	$(NEED_CLANG_FORMAT)
	$(FORMAT_FILES) | xargs -0 clang-format --dry-run -Werror

demo:
	@bash $(SETUP) --check demo >/dev/null || bash $(SETUP) demo
	@$(MAKE) build
	bash src/tools/demo/run_demo.sh $(BUILD) $(DEMO_DIR)

install: build
	DESTDIR="$(DESTDIR)" bash scripts/install.sh $(BUILD) "$(PREFIX)"

# Builds nothing: the build that was installed tells what to remove.
uninstall:
	DESTDIR="$(DESTDIR)" bash scripts/uninstall.sh $(BUILD) "$(PREFIX)"

# The package installs under /usr, so the paths built into the program and
# its man page name /usr.
package:
	@$(MAKE) build PREFIX=/usr
	cd $(BUILD) && cpack -G DEB

windows:
	@bash $(SETUP) --check windows >/dev/null || bash $(SETUP) windows
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(WINDOWS_TOOLCHAIN) \
	  -DCMAKE_BUILD_TYPE=Release -DTALVERO_TESTS=OFF -DTALVERO_WERROR=ON
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

package-windows: windows
	bash scripts/package-windows.sh $(WINDOWS_BUILD) \
	  $$(sed -n 's/^project(talvero VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

test-windows: package-windows build
	@if [ ! -f $(WINDOWS_GTEST)/lib/cmake/GTest/GTestConfig.cmake ]; then \
	  cmake -S $(GTEST_SOURCE) -B $(WINDOWS_BUILD)/googletest -DCMAKE_TOOLCHAIN_FILE=$(WINDOWS_TOOLCHAIN) \
	    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(WINDOWS_GTEST) && \
	  cmake --build $(WINDOWS_BUILD)/googletest -j $(JOBS) && \
	  cmake --install $(WINDOWS_BUILD)/googletest; fi
	cmake -S . -B $(WINDOWS_TEST_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(WINDOWS_TOOLCHAIN) \
	  -DCMAKE_BUILD_TYPE=Debug -DTALVERO_WERROR=ON -DGTest_DIR=$(WINDOWS_GTEST)/lib/cmake/GTest
	cmake --build $(WINDOWS_TEST_BUILD) -j $(JOBS)
	@command -v wine >/dev/null 2>&1 || { echo "make test-windows: there is no wine command;" \
	  "install it with: bash scripts/setup.sh windows" >&2; exit 1; }
	@if [ ! -d $(WINDOWS_BUILD)/wine ]; then $(WINE_ENV) wineboot -i >/dev/null 2>&1 || true; fi
	cd $(WINDOWS_TEST_BUILD) && $(WINE_ENV) ctest --output-on-failure --no-tests=error
	@# wine gives a program a console only on a terminal: the console tests
	@# once more on one (script), where they are not skipped. A wine that
	@# did not start there (the wine server of the tests before still going
	@# away) leaves no report, and gets one more try; a report with a failure
	@# is a failure.
	@if command -v script >/dev/null 2>&1; then cd $(WINDOWS_TEST_BUILD) && rm -f console_tests.xml && \
	  for try in 1 2; do [ -f console_tests.xml ] || { $(WINE_ENV) wineserver -w; \
	    $(WINE_ENV) script -qec "wine talvero_tests.exe --gtest_filter='ConsoleOutput*' --gtest_color=no \
	    --gtest_output=xml:console_tests.xml" /dev/null >/dev/null 2>&1; }; done; \
	  grep -q '<testsuites tests="2" failures="0" disabled="0" errors="0"' console_tests.xml && \
	  ! grep -q '<skipped' console_tests.xml || \
	  { echo "make test-windows: the console tests failed on wine's console:" >&2; \
	    grep -o 'message="[^"]*"' console_tests.xml >&2; exit 1; }; \
	  echo "console tests on wine's console: passed"; fi
	cmake --build $(BUILD) -j $(JOBS) --target talvero_differential
	@# One wine server for all the runs; it goes 30 s after the last one.
	$(WINE_ENV) wineserver -p30
	$(WINE_ENV) $(BUILD)/talvero_differential $(BUILD)/talvero $(WINDOWS_BUILD)/talvero.exe $(DIFF_INSTALLATIONS)
	$(WINE_ENV) bash tests/windows/package_check.sh \
	  $(WINDOWS_BUILD)/talvero-$$(sed -n 's/^project(talvero VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)-windows-x64.zip

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(RELEASE_TEST_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD)

# Convenience wrapper around CMake.
#   make demo and make test first run scripts/setup.sh, which installs what
#   they need, when its quick check finds something missing.
#   make        Release build: build/talvero
#   make test   Debug build with AddressSanitizer and UndefinedBehaviorSanitizer
#               in build-test/, every test through ctest, then a short run of
#               each fuzz target when clang's fuzzer runtime is installed
#   make fuzz   the libFuzzer targets, built with clang in build-fuzz/
#   make bench  the benchmarks: generates its inputs and prints a table
#   make demo   Release build, then a small demo BBS under build/demo/: its
#               record files made from examples/demo/calls.txt, a run of
#               talvero there, and both screens shown as a caller sees them
#   make install   installs the programs, man pages and example control file
#               under PREFIX (default /usr/local), below DESTDIR when given
#   make package   a Debian package of the Release build (installed under
#               /usr), in build/
BUILD      ?= build
TEST_BUILD ?= build-test
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
DEMO_DIR   ?= $(BUILD)/demo
PREFIX     ?= /usr/local
SETUP      := scripts/setup.sh

# Only CMake's and the compiler's own lines, no make chatter.
MAKEFLAGS += --no-print-directory

.PHONY: all build test fuzz bench demo install package clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTALVERO_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS)

test:
	@bash $(SETUP) --check test >/dev/null || bash $(SETUP) test
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTALVERO_SANITIZE=ON -DTALVERO_WERROR=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)
	@if [ -f fuzz/smoke ]; then bash fuzz/smoke $(FUZZ_BUILD); fi

fuzz:
	@if [ -f fuzz/build ]; then bash fuzz/build $(FUZZ_BUILD); else echo "no fuzz targets yet"; fi

bench:
	@if [ -f bench/run ]; then bash bench/run; else echo "no benchmarks yet"; fi

demo:
	@bash $(SETUP) --check demo >/dev/null || bash $(SETUP) demo
	@$(MAKE) build
	bash src/tools/demo/run_demo.sh $(BUILD) $(DEMO_DIR)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The package installs under /usr, so the paths built into the program and
# its man page name /usr.
package:
	@$(MAKE) build PREFIX=/usr
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(FUZZ_BUILD)

# Convenience wrapper around CMake.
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
#   make package   a Debian package of the Release build, in build/
BUILD      ?= build
TEST_BUILD ?= build-test
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
DEMO_DIR   ?= $(BUILD)/demo
PREFIX     ?= /usr/local

.PHONY: all build test fuzz bench demo install package clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTALVERO_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

test:
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTALVERO_SANITIZE=ON -DTALVERO_WERROR=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)
	@if [ -f fuzz/smoke ]; then bash fuzz/smoke $(FUZZ_BUILD); fi

fuzz:
	@if [ -f fuzz/build ]; then bash fuzz/build $(FUZZ_BUILD); else echo "no fuzz targets yet"; fi

bench:
	@if [ -f bench/run ]; then bash bench/run; else echo "no benchmarks yet"; fi

demo: build
	bash src/tools/demo/run_demo.sh $(BUILD) $(DEMO_DIR)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(FUZZ_BUILD)

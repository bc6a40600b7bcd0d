# Convenience wrapper around CMake.
#   make        Release build: build/talvero
#   make test   Debug build with AddressSanitizer and UndefinedBehaviorSanitizer
#               in build-test/, every test through ctest, then a short run of
#               each fuzz target when clang's fuzzer runtime is installed
#   make fuzz   the libFuzzer targets, built with clang in build-fuzz/
#   make bench  the benchmarks: generates its inputs and prints a table
BUILD      ?= build
TEST_BUILD ?= build-test
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build test fuzz bench clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTALVERO_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

test:
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTALVERO_SANITIZE=ON -DTALVERO_WERROR=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)
	@if [ -f fuzz/smoke ]; then bash fuzz/smoke $(FUZZ_BUILD); fi

fuzz:
	@if [ -f fuzz/build ]; then bash fuzz/build $(FUZZ_BUILD); else echo "no fuzz targets yet"; fi

bench:
	@if [ -f bench/run ]; then bash bench/run; else echo "no benchmarks yet"; fi

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(FUZZ_BUILD)

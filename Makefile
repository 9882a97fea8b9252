# Thin entry points; the build itself is CMake.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
TEST_BUILD ?= build-test
ASAN_BUILD ?= build-asan
PREFIX ?= /usr/local

.PHONY: all run test test-plain test-asan install clean bench

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DPVTALLY_TESTS=OFF
	cmake --build $(BUILD) -j$(JOBS)

# The viewer on the bundled demo home.
run: all
	PARVOLO=examples/demo $(BUILD)/pvtally

# Every test: warnings as errors, then again under ASan and UBSan.
test: test-plain test-asan

test-plain:
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPVTALLY_WERROR=ON
	cmake --build $(TEST_BUILD) -j$(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j$(JOBS)

test-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPVTALLY_WERROR=ON -DPVTALLY_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j$(JOBS)

install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(ASAN_BUILD)

# Benchmarks: a Release build of its own (build-bench), never run by test.
bench:
	bash bench/run.sh

# Fuzzing with clang's libFuzzer, apart from the main build: every target
# runs FUZZ_SECONDS on a scratch copy of its seed corpus (fuzz/run.sh);
# fuzz-smoke is the short run for CI.
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 5

.PHONY: fuzz fuzz-smoke

fuzz:
	bash fuzz/run.sh -t $(FUZZ_SECONDS)

fuzz-smoke:
	bash fuzz/run.sh -t $(FUZZ_SMOKE_SECONDS)

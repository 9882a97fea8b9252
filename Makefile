# Thin entry points; the build itself is CMake. Each goal first installs
# the Debian packages it needs and lacks (tools/install-deps.sh).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
TEST_BUILD ?= build-test
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
LINT_BUILD ?= build-lint
PREFIX ?= /usr/local
DEB_DIR ?= build-deb

.PHONY: all run test test-plain test-asan lint format install uninstall deb clean bench deps-run deps-test deps-bench \
	deps-fuzz deps-deb deps-lint deps-format

deps-run deps-test deps-bench deps-fuzz deps-deb deps-lint deps-format:
	bash tools/install-deps.sh $(@:deps-%=%)

all: deps-run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DPVTALLY_TESTS=OFF
	cmake --build $(BUILD) -j$(JOBS)

# The viewer on the bundled demo home.
run: all
	PARVOLO=examples/demo $(BUILD)/pvtally

# Every test: warnings as errors, then again under ASan and UBSan.
test: test-plain test-asan

test-plain: deps-test
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPVTALLY_WERROR=ON
	cmake --build $(TEST_BUILD) -j$(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j$(JOBS)

test-asan: deps-test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPVTALLY_WERROR=ON -DPVTALLY_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j$(JOBS)

# clang-tidy over src/ (.clang-tidy), any finding an error. It needs only
# the compile commands of a build, configured and not built.
lint: deps-lint
	cmake -S . -B $(LINT_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPVTALLY_WERROR=ON -DPVTALLY_TESTS=OFF >/dev/null
	bash tools/lint.sh $(LINT_BUILD) $(JOBS)

# The C++ sources laid out as .clang-format says; tools/check_format.sh
# lists those that are not.
format: deps-format
	bash tools/check_format.sh --apply

install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

# What the last install from $(BUILD) put in place, by CMake's own list of it.
uninstall:
	@test -f $(BUILD)/install_manifest.txt || \
		{ echo "uninstall: $(BUILD)/install_manifest.txt is missing: nothing was installed from $(BUILD)" >&2; exit 1; }
	xargs -d '\n' rm -f -- <$(BUILD)/install_manifest.txt
	rm -f $(BUILD)/install_manifest.txt

# The Debian package, from debian/. dpkg-buildpackage writes it beside the
# source tree, so what its .changes file lists moves into $(DEB_DIR), and
# the tree is cleaned after the build.
deb: deps-deb
	dpkg-buildpackage -b -us -uc -tc -j$(JOBS)
	mkdir -p $(DEB_DIR)
	changes=pvtally_$$(dpkg-parsechangelog -SVersion)_$$(dpkg-architecture -qDEB_HOST_ARCH).changes && \
	files=$$(awk '/^Files:/ { listed = 1; next } /^[^ ]/ { listed = 0 } listed { print $$5 }' ../$$changes) && \
	(cd .. && mv -- $$files $$changes $(abspath $(DEB_DIR))/)
	@ls $(DEB_DIR)/*.deb

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(LINT_BUILD) $(DEB_DIR)

# Benchmarks: a Release build of its own, never run by test.
bench: deps-bench
	BENCH_BUILD=$(abspath $(BENCH_BUILD)) bash bench/run.sh

# Fuzzing with clang's libFuzzer, apart from the main build: every target
# runs FUZZ_SECONDS on a scratch copy of its seed corpus (fuzz/run.sh);
# fuzz-smoke is the short run for CI.
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 5

.PHONY: fuzz fuzz-smoke

fuzz: deps-fuzz
	FUZZ_BUILD=$(abspath $(FUZZ_BUILD)) bash fuzz/run.sh -t $(FUZZ_SECONDS)

fuzz-smoke: deps-fuzz
	FUZZ_BUILD=$(abspath $(FUZZ_BUILD)) bash fuzz/run.sh -t $(FUZZ_SMOKE_SECONDS)

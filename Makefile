# The two commands of the README: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=Release
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# ccache keys on paths relative to the checkout, so that any clone of the project (CI's
# included) reuses what another one compiled; with -g the build folder is left out too.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

.PHONY: all deps configure build run test bench install package clean check-sanitize fuzz

all: build

deps:
	@bash scripts/setup-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/quillmoss

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A .deb in $(BUILD), and what it declares.
package: build
	cd $(BUILD) && cpack -G DEB
	@bash scripts/check-package $(BUILD)/quillmoss_*.deb

# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer, in its own folder.
# The suppressions Qt WebEngine needs are explained in tests/sanitize/README.md. The install
# and package checks (label "packaging") are make test's: they check the release build.
SAN_BUILD ?= build-san
SAN_FLAGS ?= -O1 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined
SAN_DIR := $(CURDIR)/tests/sanitize

$(SAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_COMPILER=g++ \
	    -DCMAKE_CXX_FLAGS="$(SAN_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"

check-sanitize: deps $(SAN_BUILD)/build.ninja
	cmake --build $(SAN_BUILD) -j $(JOBS) --target qm_tests
	cd $(SAN_BUILD) && \
	ASAN_OPTIONS="$$(grep -v '^#' $(SAN_DIR)/asan.options | paste -sd: -)" \
	UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$(SAN_DIR)/ubsan.supp" \
	LSAN_OPTIONS="suppressions=$(SAN_DIR)/lsan.supp:print_suppressions=0" \
	ctest --output-on-failure -j $(JOBS) --timeout 1200 --label-exclude packaging

# libFuzzer targets (fuzz/), built with clang in their own folder; each runs FUZZ_SECONDS.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_FLAGS ?= -O1 -g1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined

$(FUZZ_BUILD)/build.ninja: | deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_COMPILER=clang++ \
	    -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DQM_FUZZ=ON

fuzz: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	bash scripts/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)

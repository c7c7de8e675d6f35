# The two everyday commands: `make run` and `make test`. Both set up what is missing first.
# `make dist` makes the two release packages, which `make test` tests as well.
BUILD      ?= build
TEST_BUILD ?= build-test
PACKAGE_BUILD ?= build-package
WINDOWS_BUILD ?= build-windows
DIST       ?= dist
VERSION    := $(shell cat VERSION)
# `make run` plays the demo disks built from demo/ in a window, or headless with HEADLESS=1 (a short
# tour that prints its shots); ARGS replaces them with other images and options (ARGS=--help).
DEMO       := $(foreach n,1 2 3 4 5,$(BUILD)/demo/bolt$(n).adf)
ARGS       ?= $(DEMO)
JOBS       ?= $(shell nproc)

.PHONY: run test setup setup-packages build build-test build-package build-windows dist bench fuzz \
  chipset-refs clean

setup:
	@scripts/setup.sh --quiet

setup-packages:
	@scripts/setup.sh --quiet --packages

build: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-test: setup
	@cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOLTRUSH_SANITIZE=ON \
	  -DBOLTRUSH_DIST=$(CURDIR)/$(DIST) >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)

# The programs of the release packages: for Linux with SDL3 beside it, for Windows cross-built.
build-package: setup-packages
	@cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBOLTRUSH_PACKAGE=ON >/dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS)

build-windows: setup-packages
	@cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)

dist: build-package build-windows
	@scripts/package.sh $(VERSION) $(PACKAGE_BUILD) $(WINDOWS_BUILD) $(DIST)

run: build
ifeq ($(HEADLESS),1)
	./$(BUILD)/boltrush --headless --script demo/tour.script --shot-dir $(BUILD)/shots $(ARGS)
else
	./$(BUILD)/boltrush $(ARGS)
endif

test: build-test dist
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

# Every fuzz harness (or those in FUZZ_HARNESSES) for FUZZ_SECONDS, one after another, in the
# clang build `make test` also uses.
FUZZ_SECONDS ?= 1800
FUZZ_HARNESSES ?=
fuzz: setup
	@tests/fuzz/fuzz.sh build $(TEST_BUILD)/fuzz
	nice -n 19 tests/fuzz/fuzz.sh run $(TEST_BUILD)/fuzz $(FUZZ_SECONDS) $(FUZZ_HARNESSES)

# The chipset programs photographed again by the reference emulator (tests/chipset/references/);
# CHIPSET_PROGRAMS="name ..." photographs only those.
CHIPSET_PROGRAMS ?=
chipset-refs: build
	@scripts/setup.sh --quiet --references
	@cmake --build $(BUILD) --target chipset_disks
	tests/chipset/make_references.sh $(BUILD) $(CHIPSET_PROGRAMS)

bench: build
	./$(BUILD)/bench/cpu_bench
	./$(BUILD)/bench/machine/machine_bench

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(PACKAGE_BUILD) $(WINDOWS_BUILD) $(DIST)

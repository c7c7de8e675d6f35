# The two everyday commands: `make run` and `make test`. Both set up what is missing first.
BUILD      ?= build
TEST_BUILD ?= build-test
# Arguments for `make run`: disk images, options (`make run ARGS=--help` lists them).
ARGS       ?=
JOBS       ?= $(shell nproc)

.PHONY: run test setup build build-test bench clean

setup:
	@scripts/setup.sh --quiet

build: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-test: setup
	@cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOLTRUSH_SANITIZE=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)

run: build
	./$(BUILD)/boltrush $(ARGS)

test: build-test
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/bench/cpu_bench
	./$(BUILD)/bench/machine/machine_bench

clean:
	rm -rf $(BUILD) $(TEST_BUILD)

# The only entry points a newcomer needs:
#   make run    install what is missing, build, start the program
#   make test   the same set-up, then every test suite
#   make bench  benchmarks, printed as ratios against a baseline measured in the same run
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test bench setup setup-test build test-native test-unit test-e2e test-window fuzz clean

run: setup build
	@tools/run.sh $(BUILD)/ambarlis $(ARGS)

test: setup-test build
	@$(MAKE) --no-print-directory test-native test-unit test-e2e test-window

setup:
	@tools/setup.sh

setup-test:
	@tools/setup.sh test

build:
	@node tools/build-info.mjs
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test-native:
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-unit:
	@node --test tests/unit/

test-e2e:
	@AMBARLIS_BIN=$(abspath $(BUILD)/ambarlis) node --test --test-concurrency=1 tests/e2e/

test-window:
	@AMBARLIS_BIN=$(abspath $(BUILD)/ambarlis) tools/test-window.sh

bench: setup-test build
	@tools/bench.sh $(BUILD)

fuzz:
	@cmake -S . -B $(BUILD)-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DAMBARLIS_FUZZ=ON >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz_headers fuzz_args
	@$(BUILD)-fuzz/fuzz_headers -max_total_time=60
	@$(BUILD)-fuzz/fuzz_args -max_total_time=60

clean:
	rm -rf $(BUILD) $(BUILD)-fuzz

# Data converters and other optional targets live in their own fragments.
-include mk/*.mk

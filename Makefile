# Two commands do the whole set-up: `make run` and `make test`.
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
BENCH_DIR ?= build-bench
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test test-asan bench clean fuzz reliability-long

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/bin/Vellumar

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELLUMAR_SANITIZE=ON -DVELLUMAR_WERROR=ON $(CMAKE_ARGS)
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS)

# Release build of the benchmark programs and both programs, then one table of every measured action.
bench:
	@bash scripts/install-deps.sh --bench
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMAR_BENCH=ON $(CMAKE_ARGS)
	cmake --build $(BENCH_DIR) -j $(JOBS) --target bench_programs
	/usr/bin/python3 bench/run_bench.py $(BENCH_DIR)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)

# libFuzzer targets, built with clang in build-fuzz; FUZZ_SECONDS per target (60 by default).
fuzz: deps
	bash fuzz/run.sh

# The long forms of the crash, fault, concurrency, bad-input and fuzz checks (see the script).
reliability-long: deps
	BUILD_DIR=$(BUILD_DIR) bash scripts/reliability-long.sh

# Two commands do the whole set-up: `make run` and `make test`.
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
BENCH_DIR ?= build-bench
FUZZ_DIR ?= build-fuzz
PACKAGE_DIR ?= build-package
JOBS ?= $(shell nproc)
# The folder `make run` installs the two programs into and starts them from. Their data lives beside
# them, so the book survives `make clean` and every rebuild.
RUN_DIR ?= $(HOME)/Vellumar

.PHONY: deps configure build programs run test test-asan package bench clean fuzz reliability-long

deps:
	@bash scripts/install-deps.sh test

configure:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

# Only the two programs: the tests are built by `make test`.
programs:
	@bash scripts/install-deps.sh run
	$(MAKE) configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target Vellumar Natalog

build: deps
	$(MAKE) configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: programs
	@bash scripts/install-programs.sh $(BUILD_DIR)/bin "$(RUN_DIR)"
	"$(RUN_DIR)/Vellumar"

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELLUMAR_SANITIZE=ON -DVELLUMAR_WERROR=ON $(CMAKE_ARGS)
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS)

# A Release build of the two programs and their icons, packed by CPack into
# $(PACKAGE_DIR)/vellumar_<version>_<arch>.deb.
package:
	@bash scripts/install-deps.sh package
	cmake -S . -B $(PACKAGE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr $(CMAKE_ARGS)
	cmake --build $(PACKAGE_DIR) -j $(JOBS) --target Vellumar Natalog packaging_icons
	cd $(PACKAGE_DIR) && cpack -G DEB

# Release build of the benchmark programs and both programs, then one table of every measured action.
bench:
	@bash scripts/install-deps.sh bench
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMAR_BENCH=ON $(CMAKE_ARGS)
	cmake --build $(BENCH_DIR) -j $(JOBS) --target bench_programs
	/usr/bin/python3 bench/run_bench.py $(BENCH_DIR)

# Removes every build folder this Makefile makes, but never a contact book: a folder holding a
# Base.dat is left for its owner to move away first.
clean:
	@bash scripts/clean-builds.sh $(BUILD_DIR) $(ASAN_DIR) $(BENCH_DIR) $(FUZZ_DIR) $(PACKAGE_DIR)

# libFuzzer targets, built with clang in build-fuzz; FUZZ_SECONDS per target (60 by default).
fuzz:
	@bash scripts/install-deps.sh fuzz
	FUZZ_BUILD_DIR=$(FUZZ_DIR) bash fuzz/run.sh

# The long forms of the crash, fault, concurrency, bad-input and fuzz checks (see the script); writes their
# figures to docs/reliability-results.md.
reliability-long:
	@bash scripts/install-deps.sh fuzz
	@bash scripts/install-deps.sh test
	BUILD_DIR=$(BUILD_DIR) FUZZ_BUILD_DIR=$(FUZZ_DIR) bash scripts/reliability-long.sh

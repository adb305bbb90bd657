# make run    installs what is missing, builds and starts Lumiscribe
# make test   installs what is missing, builds and runs every test
# make bench  benchmarks (ratios); make bench-peer: the whole program against a peer
JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: deps build run test unit-test e2e-test sanitize-test bench clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	scripts/run.sh $(BUILD)/src/platform/qt/lumiscribe

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300
	$(MAKE) sanitize-test

# The unit tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize-test: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMI_SANITIZE=ON -DLUMI_BUILD_APP=OFF >/dev/null
	cmake --build build-asan -j $(JOBS) --target unit_tests
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -L unit

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLUMI_BUILD_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	build-bench/bench/lumiscribe_bench

clean:
	rm -rf build build-asan build-bench build-fuzz

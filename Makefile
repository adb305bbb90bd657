# make run    installs what the program needs, builds the program alone and starts it
# make test   installs what the tests need too, builds everything and runs every test
# make demo   without a display: a scripted session on a private X server, and its screenshot
# make bench  benchmarks (ratios), then the cost of entering browse mode on Xvfb (bench-browse);
#             make bench-peer: the whole program against a peer; make bench-latency: ink latency
JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_FLAGS ?=
PROGRAM = $(BUILD)/src/app/lumiscribe

.PHONY: deps test-deps bench-deps program build run demo test sanitize-test bench clean \
        fuzz fuzz-smoke fuzz-build bench-memory bench-peer bench-browse bench-latency bench-wayland docs

deps:
	@scripts/install-deps.sh

test-deps:
	@scripts/install-deps.sh --tests

bench-deps:
	@scripts/install-deps.sh --bench

# The program alone. A build folder that make test (or a plain cmake) has configured with the
# tests keeps them configured; a fresh one leaves them out, so GoogleTest need not be there.
TESTS_IN_BUILD := $(shell grep -qs '^LUMI_BUILD_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt && echo ON || echo OFF)
program: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DLUMI_BUILD_TESTS=$(TESTS_IN_BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target lumiscribe

# Everything: the program, its tests and their helpers.
build: test-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DLUMI_BUILD_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: program
	scripts/run.sh $(PROGRAM)

demo: build
	scripts/run.sh --demo $(PROGRAM)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300
	$(MAKE) sanitize-test
	$(MAKE) fuzz-smoke

# The unit tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize-test: test-deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMI_SANITIZE=ON -DLUMI_BUILD_APP=OFF >/dev/null
	cmake --build build-asan -j $(JOBS) --target unit_tests
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -L unit

bench: bench-deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLUMI_BUILD_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	build-bench/bench/lumiscribe_bench
	-$(MAKE) --no-print-directory bench-browse

# The form under libFuzzer: every event in any order, the invariants checked after each.
# make fuzz FUZZ_SECONDS=1200 fuzzes for as long as asked; new inputs go to $(FUZZ_BUILD)/corpus.
FUZZ_SECONDS ?= 600
FUZZ_BUILD ?= build-fuzz
FUZZER = $(FUZZ_BUILD)/tests/fuzz/form_fuzzer
fuzz-build: test-deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMI_FUZZ=ON \
	  -DLUMI_BUILD_APP=OFF -DLUMI_SANITIZE=ON >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target form_fuzzer

fuzz: fuzz-build
	mkdir -p $(FUZZ_BUILD)/corpus
	$(FUZZER) -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/ \
	  $(FUZZ_BUILD)/corpus tests/fuzz/seeds

# A short fixed run from the seeds, part of make test.
fuzz-smoke: fuzz-build
	rm -rf $(FUZZ_BUILD)/smoke-corpus && mkdir -p $(FUZZ_BUILD)/smoke-corpus
	$(FUZZER) -runs=10000 -seed=1 -artifact_prefix=$(FUZZ_BUILD)/ $(FUZZ_BUILD)/smoke-corpus tests/fuzz/seeds

# Resident memory after 1,000 and after 100,000 strokes on a 1920 x 1080 screen.
bench-memory:
	cmake -S bench/memory -B build-memory -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build-memory -j $(JOBS)
	build-memory/stroke_memory

# The whole program against a peer annotation tool on Xvfb, same scripted strokes.
PEER_PROGRAM ?= $(PROGRAM)
bench-peer: build
	scripts/install-deps.sh --peer
	bench/peer/run.sh $(PEER_PROGRAM)

# From a held stroke's pointer move to its ink on the screen, p50 and p99, ours against a peer
# annotation tool, at 1920 x 1080 and 3840 x 2160, with and without a compositor.
bench-latency: program
	scripts/install-deps.sh --peer
	bench/latency/run.sh $(PROGRAM)

# CPU cost of entering browse mode (ours and the X server's), with and without a compositor, at
# 1920 x 1080 and 3840 x 2160: the key shape alone for pictures up to half a screen of half-tone
# (run.sh, whose target check fails the step when one is missed); other clients' round trips, the
# server's CPU and the time to a complete see-through while the program enters browse mode over
# a screen of half-tone (stall.sh, the same); then the whole program (program.sh).
BROWSE_BUILD ?= build-browse
bench-browse: test-deps
	cmake -S . -B $(BROWSE_BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BROWSE_BUILD) -j $(JOBS) --target x11_shape_cost x11_browse_stall lumiscribe
	-bench/browse/run.sh $(BROWSE_BUILD)/tests/x11/x11_shape_cost
	-bench/browse/stall.sh $(BROWSE_BUILD)/tests/x11/x11_browse_stall $(BROWSE_BUILD)/src/app/lumiscribe
	bench/browse/program.sh $(BROWSE_BUILD)/src/app/lumiscribe

# The overlay in a headless sway session at 1920 x 1080, as the sway tests run it (root, for
# the namespaces): the snapshot route against a bare screencopy and grim, browse entry with 50
# half-tone strokes against none, the input region we send against the exact one
# (bench/wayland/README.md). WLBENCH_ROUNDS, WLBENCH_EXACT_LIMIT_S from the environment.
WAYLAND_BENCH_BUILD ?= build-wayland-bench
bench-wayland: test-deps
	cmake -S . -B $(WAYLAND_BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DLUMI_BUILD_TESTS=ON >/dev/null
	cmake --build $(WAYLAND_BENCH_BUILD) -j $(JOBS) --target wayland_bench
	$(WAYLAND_BENCH_BUILD)/bench/wayland/wayland_bench

clean:
	rm -rf build build-asan build-bench build-fuzz

# Rewrites the README's table of actions from resources/actions.tsv.
docs:
	cmake -DREADME=README.md -P resources/docs.cmake

# The two commands a developer needs: `make run` and `make test`.
BUILD ?= build
# Tests run on the test build (its test seams on) whose web service is a fake
# on this loopback port.
TEST_BUILD ?= build-test
TEST_API_URL ?= http://127.0.0.1:18765
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test test-build unit-test web-test e2e-test bench clean fuzz

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALOOM_TEST_SEAMS=OFF $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/tessaloom

test-build: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALOOM_TEST_SEAMS=ON \
	  -DTESSALOOM_API_URL=$(TEST_API_URL) $(CMAKE_FLAGS)
	cmake --build $(TEST_BUILD) -j $(JOBS)

unit-test: test-build
	scripts/run-unit-tests $(TEST_BUILD)

web-test: test-build
	cd web && npm test

e2e-test: test-build
	TESSALOOM_API_URL=$(TEST_API_URL) scripts/run-e2e $(TEST_BUILD)

test: unit-test web-test e2e-test

bench: build
	scripts/run-bench $(BUILD)

clean:
	rm -rf $(BUILD) $(TEST_BUILD)

# Fuzz targets run for a bounded time each; not part of `make test`.
FUZZ_SECONDS ?= 60
fuzz:
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTESSALOOM_CORE_ONLY=ON -DTESSALOOM_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all"
	cmake --build build-fuzz -j $(JOBS)
	for f in build-fuzz/*_fuzz; do $$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 || exit 1; done

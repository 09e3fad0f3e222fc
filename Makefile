# The two commands a developer needs: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test unit-test web-test e2e-test bench clean fuzz

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/tessaloom

unit-test: build
	scripts/run-unit-tests $(BUILD)

web-test: build
	cd web && npm test

e2e-test: build
	scripts/run-e2e $(BUILD)

test: unit-test web-test e2e-test

bench: build
	scripts/run-bench $(BUILD)

clean:
	rm -rf $(BUILD)

# Fuzz targets run for a bounded time each; not part of `make test`.
FUZZ_SECONDS ?= 60
fuzz:
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTESSALOOM_CORE_ONLY=ON -DTESSALOOM_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all"
	cmake --build build-fuzz -j $(JOBS)
	for f in build-fuzz/*_fuzz; do $$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 || exit 1; done

# The two commands a developer needs: `make run` and `make test`.
BUILD ?= build
# Tests run on the test build (its test seams on) whose web service is a fake
# on this loopback port.
TEST_BUILD ?= build-test
TEST_API_URL ?= http://127.0.0.1:18765
# Its updates are signed with the test key pair kept in testing/update-key.
TEST_UPDATER_PUBKEY := $(shell cat testing/update-key/test-update-key.pub.b64)
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Where `make install` puts the program, its desktop entry and its icons: the
# user's own folders unless told otherwise.
ifeq ($(origin PREFIX),undefined)
PREFIX := $(HOME)/.local
endif

.PHONY: all deps run-deps configure build run install uninstall test test-build unit-test web-test e2e-test bench clean fuzz sanitize

all: build

# Everything: what the program needs and what its tests need.
deps:
	scripts/install-deps

# Only what building and running the program need.
run-deps:
	scripts/install-deps --run

# The release build holds the program alone: no tests, benchmarks, fuzz
# replays or test fakes are configured, and only the executable is built.
configure: run-deps
	scripts/configure $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALOOM_TEST_SEAMS=OFF -DTESSALOOM_TESTS=OFF $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS) --target tessaloom

run: build
	$(BUILD)/tessaloom

# The prefix reaches the script through the environment, as it was given:
# neither make nor the shell reads anything in it (make would expand it to
# export it under its own name).
unexport PREFIX
install uninstall: export TESSALOOM_PREFIX = $(value PREFIX)

install: build
	scripts/install-app install "$$TESSALOOM_PREFIX" $(BUILD)/tessaloom

uninstall:
	scripts/install-app uninstall "$$TESSALOOM_PREFIX"

# The test build keeps line tables (enough for a backtrace) rather than full
# debug information, which takes some 40% of its compile time: on a
# two-core machine that is a quarter of an hour of every test run.
TEST_DEBUG_FLAGS := -O2 -g1 -DNDEBUG

test-build: deps
	scripts/configure $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALOOM_TEST_SEAMS=ON -DTESSALOOM_TESTS=ON \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(TEST_DEBUG_FLAGS)" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$(TEST_DEBUG_FLAGS)" \
	  -DTESSALOOM_API_URL=$(TEST_API_URL) -DTESSALOOM_UPDATER_PUBKEY=$(TEST_UPDATER_PUBKEY) $(CMAKE_FLAGS)
	cmake --build $(TEST_BUILD) -j $(JOBS)

unit-test: test-build
	scripts/run-unit-tests $(TEST_BUILD)

web-test: test-build
	cd web && ../scripts/with-node npm test

e2e-test: test-build
	TESSALOOM_API_URL=$(TEST_API_URL) scripts/run-e2e $(TEST_BUILD)

test: unit-test web-test e2e-test

# The benchmarks are programs of the release build's folder, so they need
# its tests and fakes configured: after them `make run` configures it back.
bench: deps
	scripts/configure $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALOOM_TEST_SEAMS=OFF -DTESSALOOM_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	scripts/with-node scripts/run-bench $(BUILD)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(SANITIZE_BUILD)

# Fuzz targets run for a bounded time each, from the seeds in fuzz/corpus/
# (which `make test` replays once); not part of `make test`. What a run
# finds goes to build-fuzz/corpus/, never into the seeds. The readers whose
# hostile shapes need room get a longer input than libFuzzer would guess.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = $(notdir $(basename $(wildcard fuzz/*_fuzz.cpp)))
fuzz:
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTESSALOOM_CORE_ONLY=ON -DTESSALOOM_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all" $(CMAKE_FLAGS)
	cmake --build build-fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	for f in build-fuzz/*_fuzz; do \
	  t=$$(basename $$f); mkdir -p build-fuzz/corpus/$$t; \
	  case $$t in \
	    read_game_schema_fuzz) len=262144 ;; \
	    entities_fuzz|package_index_fuzz) len=131072 ;; \
	    parse_level_content_fuzz) len=65536 ;; \
	    *) len=4096 ;; \
	  esac; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 -max_len=$$len \
	    build-fuzz/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done

# The core library, the shell and their C++ tests under AddressSanitizer
# (leaks included) and UndefinedBehaviorSanitizer, run as `make test` runs
# them; not part of `make test`. Undefined behaviour ends the test that
# meets it, so a finding fails the run rather than scrolling past in its log.
# The system's libraries aren't built for the sanitizers: what they keep
# until exit on their own is listed in testing/sanitizers/leaks.supp. One
# test stays out: it uses up every file descriptor to make the sign-in
# wait's accept fail, and the dynamic type check, which reads memory through
# a pipe it opens, then takes the failure's error category for a broken
# object.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS := -O1 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined
SANITIZE_OPTIONS := ASAN_OPTIONS=detect_leaks=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/testing/sanitizers/leaks.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
sanitize: deps
	CC=gcc CXX=g++ cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALOOM_CORE_ONLY=OFF -DTESSALOOM_TEST_SEAMS=ON \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(SANITIZE_FLAGS)" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$(SANITIZE_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
	  -DTESSALOOM_API_URL=$(TEST_API_URL) -DTESSALOOM_UPDATER_PUBKEY=$(TEST_UPDATER_PUBKEY) $(CMAKE_FLAGS)
	$(SANITIZE_OPTIONS) cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	$(SANITIZE_OPTIONS) scripts/run-unit-tests $(SANITIZE_BUILD) -E '^BrowserSignIn\.AFailingAcceptPausesInsteadOfSpinning$$'

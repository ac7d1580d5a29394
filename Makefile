# Convenience front door; the real build is CMake.
BUILD ?= build
SAN   ?= build-san
FUZZ  ?= build-fuzz
# Seconds each fuzz target runs coverage-guided in make check (with clang).
FUZZ_SECONDS ?= 20
# The tmux tests (label e2e) drive real programs against real processes on
# a machine that may be busy: one that fails is run once more, and only one
# that fails twice fails the suite (the failed run's output is still shown).
# Every other test runs once: a unit test that fails once has failed.
RETRY ?= --repeat until-pass:2
CLANGXX := $(shell command -v clang++ 2>/dev/null)
# With clang the fuzz targets run under libFuzzer in their own build; the
# random driver of the gcc builds is the fallback without it.
ifneq ($(CLANGXX),)
SKIP_RELEASE := -LE '^(e2e|fuzz)$$'
SKIP_SAN := -LE '^(e2e|fuzz)$$'
else
SKIP_RELEASE := -LE '^e2e$$'
SKIP_SAN := -LE '^e2e$$'
endif
JOBS  ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps configure run check test san fuzz bench install package clean

# Missing Debian packages are installed first (as root; otherwise named).
deps:
	@scripts/deps

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null

all: configure
	cmake --build $(BUILD) -j $(JOBS)

# Start the main program on the built-in simulated board; only it is built.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target hostwin
	scripts/run-demo $(BUILD)

# The whole test suite: normal build, then ASan+UBSan build, then every fuzz
# target coverage-guided for FUZZ_SECONDS, all at once (clang; without it
# the gcc builds run them with the random driver).
check: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(SKIP_RELEASE)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(RETRY) -L '^e2e$$'
	cmake -S . -B $(SAN) -DCMAKE_BUILD_TYPE=Debug -DTERNA_SANITIZE=ON -DTERNA_BENCH=OFF >/dev/null
	cmake --build $(SAN) -j $(JOBS)
	ctest --test-dir $(SAN) --output-on-failure -j $(JOBS) $(SKIP_SAN)
ifneq ($(CLANGXX),)
	$(MAKE) fuzz
endif

# Every fuzz target under libFuzzer, the project's libraries instrumented
# too, each for FUZZ_SECONDS, in parallel. Crash inputs land in $(FUZZ)/fuzz.
fuzz:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=Debug -DTERNA_LIBFUZZER=ON \
	  -DTERNA_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	cmake --build $(FUZZ) -j $(JOBS) --target fuzz_targets
	ctest --test-dir $(FUZZ) --output-on-failure -j $$(( $(JOBS) > 4 ? $(JOBS) : 4 )) -L fuzz

test: check

bench: all
	scripts/run-bench $(BUILD)

# make install [PREFIX=/usr/local] [DESTDIR=/staging]
install: all
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package of the five programs, man pages, completion, copyright
# and changelog: $(BUILD)/terna-host_<version>_<arch>.deb (lintian-clean).
package: all
	scripts/make-deb $(BUILD)

clean:
	rm -rf $(BUILD) $(SAN) $(FUZZ)

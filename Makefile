# Convenience front door; the real build is CMake.
BUILD ?= build
SAN   ?= build-san
JOBS  ?= $(shell nproc)

.PHONY: all deps run check test san bench clean

# Missing Debian packages are installed first (as root; otherwise named).
deps:
	@scripts/deps

all: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Start the main program on the built-in simulated board.
run: all
	scripts/run-demo $(BUILD)

# The whole test suite: normal build, then ASan+UBSan build (fuzz targets included).
check: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	cmake -S . -B $(SAN) -DCMAKE_BUILD_TYPE=Debug -DTERNA_SANITIZE=ON -DTERNA_BENCH=OFF >/dev/null
	cmake --build $(SAN) -j $(JOBS)
	ctest --test-dir $(SAN) --output-on-failure -j $(JOBS) -LE e2e

test: check

bench: all
	scripts/run-bench $(BUILD)

clean:
	rm -rf $(BUILD) $(SAN)

# Convenience front door; the real build is CMake.
BUILD ?= build
SAN   ?= build-san
JOBS  ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps configure run check test san bench install package clean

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

# The whole test suite: normal build, then ASan+UBSan build (fuzz targets included).
check: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	cmake -S . -B $(SAN) -DCMAKE_BUILD_TYPE=Debug -DTERNA_SANITIZE=ON -DTERNA_BENCH=OFF >/dev/null
	cmake --build $(SAN) -j $(JOBS)
	ctest --test-dir $(SAN) --output-on-failure -j $(JOBS) -LE e2e

test: check

bench: all
	scripts/run-bench $(BUILD)

# make install [PREFIX=/usr/local] [DESTDIR=/staging]
install: all
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the five programs, man pages and completion in $(BUILD).
package: all
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(SAN)

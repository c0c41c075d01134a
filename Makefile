# Quindle: make | make run | make check | make test | make bench | make fuzz | make install | make deb
#          | make clean
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# make install PREFIX=... DESTDIR=...: the prefix is built into the program (where it finds its
# data when the tree was not moved), so giving one configures the build again.
DESTDIR ?=
ifdef PREFIX
PREFIX_FLAG := -DCMAKE_INSTALL_PREFIX=$(PREFIX)
endif

.PHONY: all deps test-deps configure run check test bench fuzz install deb clean assets-preview

all: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only what the game needs; the test target adds the test tools.
deps:
	@bash scripts/install-deps game

test-deps:
	@bash scripts/install-deps test

configure: deps
	@cmake -S . -B $(BUILD) $(PREFIX_FLAG) $(CMAKE_FLAGS) >/dev/null

run: all
	cd $(BUILD)/game && ./quindle

# The fast loop: the headless suite without the runs of a virtual day and the tests of the real
# binary under Xvfb (labels long and display); make test runs everything.
check: test-deps all
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS) -L '^(unit|scenario|realtime)$$'

# Configured again after the test tools arrived, so the tests are part of the build.
test: test-deps all
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

bench: test-deps all
	bash bench/run $(BUILD)

fuzz:
	@bash scripts/install-deps fuzz
	bash scripts/fuzz $(FUZZ_SECONDS)

install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

# quindle_<version>_<arch>.deb in the current folder, built in build-deb/.
deb:
	@bash scripts/install-deps package
	JOBS=$(JOBS) bash scripts/make-deb

assets-preview: all
	$(BUILD)/tools/make-assets/make-assets --preview $(BUILD)/preview

# Removes the build folders (the normal, sanitizer, fuzzing and package builds) and the
# packages made here.
clean:
	rm -rf $(BUILD) build build-sanitize build-fuzz build-deb fuzz-out quindle_*.deb

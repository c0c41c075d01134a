# Quindle: make | make run | make check | make test | make bench | make fuzz | make install | make deb
#          | make web | make serve | make test-web | make clean
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# make install PREFIX=... DESTDIR=...: the prefix is built into the program (where it finds its
# data when the tree was not moved), so giving one configures the build again.
DESTDIR ?=
ifdef PREFIX
PREFIX_FLAG := -DCMAKE_INSTALL_PREFIX=$(PREFIX)
endif

.PHONY: all deps test-deps configure run check test bench fuzz install deb clean assets-preview \
	web web-deps serve test-web bench-web
# The web page's folder.
WEB ?= build-web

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

# Configured again after the test tools arrived, so the tests are part of the build. The
# headless suite runs first, in parallel; then the tests that drive the real game under Xvfb
# (label display), DISPLAY_JOBS at a time and never beside the headless suite. Both parts run
# even when the first fails.
DISPLAY_JOBS ?= 3
CTEST := ctest --test-dir $(BUILD) --output-on-failure --no-tests=ignore
test: test-deps all
	@n=$$(ctest --test-dir $(BUILD) -N $(CTEST_ARGS) | sed -n 's/^Total Tests: //p'); \
	  [ "$${n:-0}" -gt 0 ] || { echo "no tests to run"; exit 1; }
	@status=0; \
	  echo "$(CTEST) -j $(JOBS) -LE '^display$$' $(CTEST_ARGS)"; \
	  $(CTEST) -j $(JOBS) -LE '^display$$' $(CTEST_ARGS) || status=1; \
	  echo "$(CTEST) -j $(DISPLAY_JOBS) -L '^display$$' $(CTEST_ARGS)"; \
	  $(CTEST) -j $(DISPLAY_JOBS) -L '^display$$' $(CTEST_ARGS) || status=1; \
	  exit $$status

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

# The game as a web page in $(WEB)/ (emscripten, the libraries from Debian's sources, built once
# into a cache); make serve shows it on this machine; make test-web plays it in Chromium.
web-deps:
	@bash scripts/install-deps web

web: web-deps
	JOBS=$(JOBS) bash scripts/make-web $(WEB)

serve: web
	node web/serve.js $(WEB) $(PORT)

test-web: web
	node web/test/play_test.js $(WEB)

# Builds a page of its own (build-web-bench/), so the one make serve shows stays.
bench-web: web-deps
	bash bench/web

assets-preview: all
	$(BUILD)/tools/make-assets/make-assets --preview $(BUILD)/preview

# Removes the build folders (the normal, sanitizer, fuzzing and package builds) and the
# packages made here.
clean:
	rm -rf $(BUILD) build build-sanitize build-fuzz build-deb build-web build-web-bench fuzz-out quindle_*.deb

# Quindle: make | make run | make check | make test | make bench | make clean
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps configure run check test bench fuzz clean assets-preview

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

run: all
	cd $(BUILD)/game && ./quindle

# The fast loop: the headless suite without the runs of a virtual day and the tests of the real
# binary under Xvfb (labels long and display); make test runs everything.
check: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L '^(unit|scenario)$$'

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: all
	bash bench/run $(BUILD)

fuzz: deps
	bash scripts/fuzz $(FUZZ_SECONDS)

assets-preview: all
	$(BUILD)/tools/make-assets/make-assets --preview $(BUILD)/preview

clean:
	rm -rf $(BUILD)

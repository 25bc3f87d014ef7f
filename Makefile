# Thin wrapper over the CMake presets. `make test` is what CI runs.
JOBS ?= $(shell nproc)

.PHONY: all deps build test test-default test-asan test-tsan bench run demo install clean

all: build

deps:
	./scripts/install-deps

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

test: build
	ctest --preset default -j $(JOBS)
	$(MAKE) test-asan
	$(MAKE) test-tsan

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

test-tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

# Both programs need a display; without one they say so in one line and stop before building.
no_display = $(if $(DISPLAY)$(WAYLAND_DISPLAY),,no-display)

.PHONY: no-display
no-display:
	$(error make $(MAKECMDGOALS): no display (DISPLAY and WAYLAND_DISPLAY are unset), start it in a desktop session)

run: $(no_display) build
	./build/bin/tarvik-diagnose

demo: $(no_display) build
	TARVIK_SIM_SCENARIO=scenarios/demo.json ./build/bin/tarvik-diagnose-sim

install: build
	cmake --install build

bench: build
	./build/bin/bench_link
	./build/bin/bench_inspect

clean:
	rm -rf build build-asan build-tsan

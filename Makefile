# Thin wrapper over the CMake presets. `make test` and `make test-vm` are what CI runs.
JOBS ?= $(shell nproc)

.PHONY: all deps build test test-default test-asan test-tsan test-vm bench run demo install clean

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

# The product on a real Linux kernel under qemu, against a USB gadget: see tests/vm/run.sh.
# What the guest boots is fetched from the system's apt sources and kept in build/vm/.
test-vm: build
	./scripts/install-deps --vm
	./tests/vm/run.sh build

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

clean:
	rm -rf build build-asan build-tsan

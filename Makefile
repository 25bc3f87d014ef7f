# Thin wrapper over the CMake presets. `make test` is what CI runs.
JOBS ?= $(shell nproc)

.PHONY: all deps build test test-default test-asan test-tsan bench run demo install clean
.PHONY: windows-deps windows test-windows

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
	$(MAKE) test-windows

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

test-tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

# The Windows build: cross-compiled with mingw-w64 into build-windows/, its libraries built from
# Debian's sources (cached in build-windows/third-party), the stand-in firmware taken from the
# Linux build, its tests run under Wine in a prefix of its own (build-windows/wine).
windows-deps: deps
	./scripts/install-deps windows

windows: windows-deps
	JOBS=$(JOBS) ./scripts/windows-third-party build-windows/third-party
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target tarvik_standin_firmware_file
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)

test-windows: windows
	ctest --preset windows -j $(JOBS)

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
	rm -rf build build-asan build-tsan build-windows

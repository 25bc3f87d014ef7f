# Thin wrapper over the CMake presets. CI runs `make test`, then `make test-vm` and `make package-test`.
JOBS ?= $(shell nproc)
# The maker's diagnose firmware for the product, e.g. make package FIRMWARE=/path/to/file.bin
FIRMWARE ?=
firmware_option = $(if $(FIRMWARE),-DTARVIK_DIAGNOSE_FIRMWARE=$(abspath $(FIRMWARE)))

.PHONY: all deps build-deps build configure build-tests test test-default test-asan test-tsan test-vm bench run \
        demo install uninstall package package-test screenshot clean windows-deps windows \
        test-windows windows-package \
        bench-windows

all: build

# Everything the tests need as well.
deps:
	./scripts/install-deps

# What building and starting the product needs, and nothing of the test toolchain.
build-deps:
	./scripts/install-deps --build --runtime

# The default preset is configured once (again when CMakePresets.json changed or FIRMWARE is
# given); from then on Ninja re-runs CMake itself when a CMake file changes, so a build with
# nothing changed does no work. Without GoogleTest the build leaves the tests out (make test
# installs it and configures again).
build/CMakeCache.txt: CMakePresets.json
	cmake --preset default $(firmware_option)

ifneq ($(FIRMWARE),)
.PHONY: build/CMakeCache.txt
endif

build: build-deps build/CMakeCache.txt
	cmake --build --preset default -j $(JOBS)

# The default preset configured again with the tests, now that their packages are there.
configure: deps
	cmake --preset default $(firmware_option)

build-tests: configure
	cmake --build --preset default -j $(JOBS)

test: build-tests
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

# The product on a real Linux kernel under qemu, against a USB gadget: see tests/vm/run.sh.
# What the guest boots is fetched from the system's apt sources and kept in build/vm/.
test-vm: build-tests
	./scripts/install-deps --vm
	./tests/vm/run.sh build

# The Windows build: cross-compiled with mingw-w64 into build-windows/, its libraries built from
# Debian's sources (cached in build-windows/third-party), the stand-in firmware taken from the
# Linux build, its tests run under Wine in a prefix of its own (build-windows/wine).
windows-deps: deps
	./scripts/install-deps --windows

windows: windows-deps
	JOBS=$(JOBS) ./scripts/windows-third-party build-windows/third-party
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target tarvik_standin_firmware_file tarvik_skinpack
	cmake --preset windows $(windows_sign_options)
	cmake --build --preset windows -j $(JOBS)

test-windows: windows
	ctest --preset windows -j $(JOBS)

# The Windows release (packaging/windows; `make windows` builds it too), in build-windows/:
# tarvik-diagnose-<version>-windows-x64.zip (the programs and README-Windows.txt), .msi (the
# installer) and -debug.zip (the programs' debug information, to keep for crash addresses).
# Signed when a certificate is given, e.g.
#   make windows-package SIGN_PKCS12=/secure/codesign.p12 SIGN_PASSWORD_FILE=/secure/codesign.pass \
#     SIGN_TIMESTAMP_URL=<an RFC 3161 time-stamp server>
# (files kept outside the repository; the password is read from its file, never printed);
# unsigned, and said so, without one.
SIGN_PKCS12 ?=
SIGN_PASSWORD_FILE ?=
SIGN_TIMESTAMP_URL ?=
windows_sign_options = -DTARVIK_SIGN_PKCS12=$(if $(SIGN_PKCS12),$(abspath $(SIGN_PKCS12))) \
  -DTARVIK_SIGN_PASSWORD_FILE=$(if $(SIGN_PASSWORD_FILE),$(abspath $(SIGN_PASSWORD_FILE))) \
  -DTARVIK_SIGN_TIMESTAMP_URL=$(SIGN_TIMESTAMP_URL)
windows-package: windows
	cmake --build --preset windows --target windows-package
	@ls -l build-windows/tarvik-diagnose-*-windows-x64.zip build-windows/tarvik-diagnose-*-windows-x64.msi \
	  build-windows/tarvik-diagnose-*-windows-x64-debug.zip

# Both programs need a display; without one they say so in one line and stop before building.
no_display = $(if $(DISPLAY)$(WAYLAND_DISPLAY),,no-display)

.PHONY: no-display
no-display:
	$(error make $(MAKECMDGOALS): no display (DISPLAY and WAYLAND_DISPLAY are unset), start it in a desktop session)

run: $(no_display) build
	./build/bin/tarvik-diagnose

# The simulated program is built with the tests.
demo: $(no_display) build-tests
	TARVIK_SIM_SCENARIO=scenarios/demo.json ./build/bin/tarvik-diagnose-sim

# Installs what `make build` built, stripped, and nothing else: run `make build` as yourself first,
# then `sudo make install`. `sudo make uninstall` removes exactly what it installed.
install:
	@test -x build/bin/tarvik-diagnose || { echo "make install: nothing is built: run 'make build' first (as yourself), then 'sudo make install'" >&2; exit 1; }
	cmake --install build --strip

uninstall:
	cmake -DMANIFEST=$(CURDIR)/build/install_manifest.txt -P cmake/Uninstall.cmake

# The Debian package of the product, built with Debian's hardening flags:
# build-package/tarvik-diagnose_<version>_<arch>.deb
package:
	./scripts/install-deps --build
	eval "$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"; \
	  export CFLAGS="$$CFLAGS $$CPPFLAGS" CXXFLAGS="$$CXXFLAGS $$CPPFLAGS"; \
	  cmake --preset package $(firmware_option)
	cmake --build --preset package -j $(JOBS)
	cd build-package && cpack
	@ls build-package/*.deb

# Checks the package (lintian, appstream, desktop entry) and installs, runs and removes it in a
# fresh Debian system of its own (needs root and the archive; the system is cached in
# build-package/).
package-test: package
	./scripts/install-deps --test
	tests/package/check_package.sh build-package

# Refreshes docs/main-window.png from the end-to-end test's screenshot.
screenshot: build-tests
	ctest --preset default -R e2e_product_window
	cp build/tests/e2e/screenshots/product_window/main_window.png docs/main-window.png

# The link's speed, then start-up to the painted main window against two bare Qt windows showing
# the same picture, on an X server of its own (the machine's load is printed with the figures).
STARTUP_PICTURE = xml/main_wnd_init_background.png
bench: build-tests
	./build/bin/bench_link
	tests/e2e/with-xvfb.sh ./build/bin/bench_startup --references 2 \
	  ./build/bin/bench_bare_window $(STARTUP_PICTURE) -- \
	  ./build/bin/bench_bare_label $(STARTUP_PICTURE) -- ./build/bin/tarvik-diagnose
	./build/bin/bench_inspect

# Start-up of the window program under Wine to its painted main window, against a bare Win32
# window painting the same picture with GDI+ (bench_startup from the Linux build, in the Windows
# build's Wine prefix, on an X server of its own). The wineserver is started on that X server and
# kept running for all runs, as the Windows tests keep theirs.
WINE_BENCH_ENV = WINEPREFIX=$(CURDIR)/build-windows/wine WINEARCH=win64 WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
bench-windows: build windows
	$(WINE_BENCH_ENV) tests/windows/wine-prefix start $(CURDIR)/build-windows/wine
	$(WINE_BENCH_ENV) tests/windows/wine-prefix stop $(CURDIR)/build-windows/wine
	$(WINE_BENCH_ENV) tests/e2e/with-xvfb.sh bash -c 'wineserver --persistent && \
	  ./build/bin/bench_startup "$$@"; status=$$?; wineserver --kill; exit $$status' bench \
	  "$$(command -v wine)" build-windows/bin/bench_bare_window_win.exe $(STARTUP_PICTURE) -- \
	  "$$(command -v wine)" build-windows/bin/tarvik-diagnose.exe

clean:
	rm -rf build build-asan build-tsan build-package build-windows

# The commands a new user types. Everything else is in CMakeLists.txt.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 30
FUZZ_WORKERS ?= 4
RELEASE_DIR := build/release
TEST_DIR := build/test
DEMO_DIR := build/demo
WIN_DIR := build/win
WIN_RELEASE_DIR := build/win-release
WIN_PACKAGE_DIR := build/win-package
WINDOWS_CMAKE := -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake

.PHONY: all deps release demo demo-cli format test test-format test-native test-tidy test-fuzz test-windows windows windows-package linux-package fuzz bench clean

all: release

deps:
	@scripts/install-deps

# Linux: star-cz with FLTK and the C++ runtime linked in, star-cz-cli, star-cz-tool.
release: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DSTARCZ_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# build/star-cz-linux.tar.gz: star-cz/, the player's package that
# star-cz-tool package build makes from PACKAGE_CONTENT; without it, from a demo package.
# GAME=path/to/game checks the content against that game (package build --game).
linux-package: release
	scripts/linux-package $(RELEASE_DIR) build/star-cz-linux.tar.gz "$(PACKAGE_CONTENT)" "$(GAME)"

# A fresh synthetic game and package under build/demo, then the installer on it.
demo: release
	scripts/run-demo $(RELEASE_DIR) $(DEMO_DIR)

# Every test: the sources' format, unit and end-to-end, under ASan and UBSan.
test: deps test-format test-native test-tidy test-fuzz test-windows

# Fails where a C++ source differs from .clang-format's style; make format rewrites them.
test-format: deps
	scripts/format --check

format: deps
	scripts/format

test-native: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DSTARCZ_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	@cd $(TEST_DIR) && rm -f fsmatrix/*.txt && { ctest --output-on-failure -j $(JOBS) --timeout 600; status=$$?; \
	  echo "File systems (game and package on each):"; cat fsmatrix/*.txt 2>/dev/null | sed 's/^/  /'; exit $$status; }

# The static checks of .clang-tidy over src/ and tools/, as the test build compiles them.
test-tidy: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DSTARCZ_SANITIZE=ON >/dev/null
	JOBS=$(JOBS) scripts/clang-tidy $(TEST_DIR)

# The libFuzzer targets (clang), in memory, all side by side for FUZZ_SECONDS:
# make test a short run, make fuzz with FUZZ_WORKERS processes for the archive
# and for the whole install (the patch list has one).
test-fuzz: deps
	tests/fuzz/run $(FUZZ_SECONDS)

fuzz: deps
	FUZZ_WORKERS=$(FUZZ_WORKERS) tests/fuzz/run $(FUZZ_SECONDS)

# Each stage and the whole install of a maximum-size game beside its floor (the
# least a safe install must do: bench/floor/) and the durable and the plain peer
# sequences (tar, rm, xdelta3), on the disk, a tmpfs and under Wine; how the
# stages scale with entries and patches; peak memory. ROUNDS sets the rounds
# (default 11), SCALE_ROUNDS those of the scaling rows (default 5).
ROUNDS ?= 11
bench: deps
	bench/run $(ROUNDS)

# The 32-bit Windows build under 32-bit Wine: unit and end-to-end tests, the window, the imports.
test-windows: deps
	cmake -S . -B $(WIN_DIR) $(WINDOWS_CMAKE) -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(WIN_DIR) -j $(JOBS)
	cd $(WIN_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Windows: statically linked 32-bit star-cz.exe, star-cz-cli.exe and star-cz-tool.exe, cross-built.
windows: deps
	cmake -S . -B $(WIN_RELEASE_DIR) $(WINDOWS_CMAKE) -DCMAKE_BUILD_TYPE=Release -DSTARCZ_TESTS=OFF
	cmake --build $(WIN_RELEASE_DIR) -j $(JOBS) --target star-cz star-cz-cli star-cz-tool

# The translator's folder (data/ and alone/) that a package is built from;
# left empty, a demo package is made for trying the installer out.
PACKAGE_CONTENT ?=
# The game the package is checked against (package build --game); none: only the checks that need no game.
GAME ?=
WINE ?= /usr/lib/wine/wine

# build/star-cz-windows.zip (star-cz/, the player's package that
# star-cz-tool.exe package build makes from PACKAGE_CONTENT under Wine, with
# the player's text CTIME.TXT), build/star-cz-tools-windows.zip (the three
# programs for translators) and build/SHA256SUMS.
windows-package: windows
	@content="$(PACKAGE_CONTENT)"; \
	if [ -z "$$content" ]; then \
	  cmake -S . -B build/win-host -DCMAKE_BUILD_TYPE=Release -DSTARCZ_TESTS=OFF -DSTARCZ_FLTK=OFF >/dev/null && \
	  cmake --build build/win-host -j $(JOBS) --target star-cz-demo >/dev/null && \
	  rm -rf build/win-demo && build/win-host/tools/demo/star-cz-demo build/win-demo >/dev/null || exit 1; \
	  content=build/win-demo/package; \
	fi; \
	WINE=$(WINE) WINEPREFIX="$(abspath build/wine32-package-prefix)" WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml=" \
	  scripts/windows-package $(WIN_RELEASE_DIR) "$$content" $(WIN_PACKAGE_DIR) build "$(GAME)"

clean:
	rm -rf build

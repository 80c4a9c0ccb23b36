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

.PHONY: all deps release demo demo-cli format test test-format test-native test-tidy test-fuzz test-windows windows windows-package linux-package release-all win-host-demo fuzz bench clean

all: release

deps:
	@scripts/install-deps

# Linux: star-cz with FLTK and the C++ runtime linked in, star-cz-cli, star-cz-tool.
release: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DSTARCZ_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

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

# The releases, built from PACKAGE_CONTENT, the translator's folder (data/
# and alone/; docs/TRANSLATING.md), and checked against GAME, a clean copy of
# the game, whose version the package then lists (package build --game,
# labelled with the folder's name); several versions: GAME=cd/STAR:gog/STAR.
#   windows-package  star-cz-windows.zip (star-cz/: star-cz.exe, data/, alone/,
#                    CTIME.TXT) for players, star-cz-tools-windows.zip
#                    (star-cz-tools/: the three programs, CTIME.TXT,
#                    TRANSLATING.md) for translators; the tool runs under Wine
#   linux-package    star-cz-linux.tar.gz and star-cz-tools-linux.tar.gz, the same for Linux
#   release-all      both
# in RELEASE_OUT, with SHA256SUMS for exactly the files of that one build: to
# publish both, build them with release-all (the players are told to check
# against one SHA256SUMS). A build first removes its own files of an earlier
# build, and a failed one leaves none of them. DEMO=1 instead of
# PACKAGE_CONTENT builds the demo release from a made-up game:
# star-cz-demo-*, SHA256SUMS-demo.
PACKAGE_CONTENT ?=
GAME ?=
DEMO ?=
RELEASE_OUT ?= build
WINE ?= /usr/lib/wine/wine
WIN_HOST_DIR := build/win-host
WINE_ENV = WINE=$(WINE) WINEPREFIX="$(abspath build/wine32-package-prefix)" WINEARCH=win32 \
  WINEDLLOVERRIDES="mscoree,mshtml="

# A release goal without its content stops here, before anything is built:
# a mistyped PACKAGE_CONTENT must not yield a demo or an empty release.
release_goal := $(firstword $(filter windows-package linux-package release-all,$(MAKECMDGOALS)))
define no_content
PACKAGE_CONTENT is not set: nothing was built.
  A release, from the translation's folder (data/ and alone/) and a clean copy of the game:
    make $(release_goal) PACKAGE_CONTENT=path/to/content GAME=path/to/game
  The demo release, from a made-up game ($(RELEASE_OUT)/star-cz-demo-*, $(RELEASE_OUT)/SHA256SUMS-demo):
    make $(release_goal) DEMO=1
  docs/TRANSLATING.md tells the whole way
endef
ifneq ($(release_goal),)
  ifeq ($(DEMO),1)
    ifneq ($(strip $(PACKAGE_CONTENT)$(GAME)),)
      $(error DEMO=1 builds the demo release from its own made-up game: give no PACKAGE_CONTENT or GAME with it)
    endif
  else ifneq ($(DEMO),)
    $(error DEMO=$(DEMO): DEMO=1 builds the demo release; a release takes PACKAGE_CONTENT=path/to/content)
  else ifeq ($(strip $(PACKAGE_CONTENT)),)
    $(error $(no_content))
  endif
endif
# demo_tool GENERATOR: the arguments that pick the demo; then where and from what.
demo_tool = $(if $(filter 1,$(DEMO)),--demo $(1))
release_from = $(RELEASE_OUT) $(if $(filter 1,$(DEMO)),,"$(PACKAGE_CONTENT)" "$(GAME)")

windows-package: windows $(if $(filter 1,$(DEMO)),win-host-demo)
	$(WINE_ENV) scripts/release-packages $(call demo_tool,$(WIN_HOST_DIR)/tools/demo/star-cz-demo) \
	  --windows $(WIN_RELEASE_DIR) $(WIN_PACKAGE_DIR) $(release_from)

linux-package: release
	scripts/release-packages $(call demo_tool,$(RELEASE_DIR)/tools/demo/star-cz-demo) \
	  --linux $(RELEASE_DIR) $(release_from)

release-all: windows release
	$(WINE_ENV) scripts/release-packages $(call demo_tool,$(RELEASE_DIR)/tools/demo/star-cz-demo) \
	  --windows $(WIN_RELEASE_DIR) $(WIN_PACKAGE_DIR) --linux $(RELEASE_DIR) $(release_from)

# The demo generator for windows-package DEMO=1, built natively without the window.
win-host-demo: deps
	cmake -S . -B $(WIN_HOST_DIR) -DCMAKE_BUILD_TYPE=Release -DSTARCZ_TESTS=OFF -DSTARCZ_FLTK=OFF >/dev/null
	cmake --build $(WIN_HOST_DIR) -j $(JOBS) --target star-cz-demo >/dev/null

clean:
	rm -rf build

# The commands a new user types. Everything else is in CMakeLists.txt.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE_DIR := build/release
TEST_DIR := build/test
DEMO_DIR := build/demo

.PHONY: all deps release demo demo-cli test test-native clean

all: release

deps:
	@scripts/install-deps

release: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DSTARCZ_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# A fresh synthetic game and package under build/demo, then the installer on it.
demo: release
	scripts/run-demo $(RELEASE_DIR) $(DEMO_DIR)

# Every test: unit and end-to-end, under ASan and UBSan.
test: deps test-native

test-native:
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DSTARCZ_SANITIZE=ON -DSTARCZ_FAULT_INJECTION=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

clean:
	rm -rf build

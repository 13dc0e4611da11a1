# The two entry points: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build deps format package

deps:
	./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	./scripts/run.sh $(BUILD_DIR)/vellumkite

test: build
	./scripts/test.sh $(BUILD_DIR)

# A Debian package of the installed layout, in $(BUILD_DIR)/.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

format:
	find src tests tools bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

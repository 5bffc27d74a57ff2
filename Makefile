# Two commands for users and developers:
#   make run    build the optimised program and run it on examples/Data.txt
#   make test   build it and run every test
# Both first install, through apt-get, whatever Debian packages the build needs and the
# machine lacks.

BUILD_DIR   := build/release
EXAMPLE_DIR := build/example
PACKAGES    := cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
               libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev libisal-dev fonts-dejavu-core \
               dpkg-dev time
SUDO        := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)
JOBS        := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test bench package clean

all: build

deps:
	@missing=""; \
	for package in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$package 2>/dev/null | grep -q '^install ok installed$$' \
	        || missing="$$missing $$package"; \
	done; \
	if [ -n "$$missing" ]; then \
	    echo "Installing:$$missing"; \
	    $(SUDO) apt-get update -q && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --no-install-recommends $$missing; \
	fi

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOOPFINDER_WERROR=ON

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR)

run: build
	mkdir -p $(EXAMPLE_DIR)
	cp examples/Data.txt $(EXAMPLE_DIR)/Data.txt
	cd $(EXAMPLE_DIR) && ../release/loopfinder

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: build
	bench/ring.sh $(BUILD_DIR)/loopfinder 1000
	bench/picture.sh $(BUILD_DIR)/loopfinder 143

package: build
	cd $(BUILD_DIR) && cpack

clean:
	rm -rf build

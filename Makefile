# Commands for users and developers:
#   make run       build the optimised program alone and run it on examples/Data.txt
#   make test      build everything else too and run every test: the optimised suite, the
#                  same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
#                  then each fuzz target for a few seconds
#   make fuzz      run each fuzz target for FUZZ_SECONDS seconds (default 600)
#   make install   install the program and its manual page under PREFIX (default /usr/local)
#   make bench     the whole-program workloads
# Each first installs, through apt-get, whatever Debian packages the build needs and the
# machine lacks.

BUILD_DIR    := build/release
SANITIZE_DIR := build/sanitize
FUZZ_DIR     := build/fuzz
EXAMPLE_DIR  := build/example
PREFIX       ?= /usr/local
FUZZ_SECONDS ?= 600
# The fuzz targets' share of `make test`, each.
FUZZ_TEST_SECONDS := 5
FUZZ_TARGETS := data_file text_draw png_stream
PACKAGES    := cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
               libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev libisal-dev fonts-dejavu-core \
               dpkg-dev time clang libclang-rt-14-dev llvm
SUDO        := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)
JOBS        := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps program build run test test-release test-sanitize fuzz-build test-fuzz fuzz \
        install bench package clean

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

# No benchmarks there: their figures would measure the sanitizers.
$(SANITIZE_DIR)/build.ninja: | deps
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DLOOPFINDER_WERROR=ON -DLOOPFINDER_SANITIZE=ON -DLOOPFINDER_BUILD_BENCHMARKS=OFF

$(FUZZ_DIR)/build.ninja: | deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
	    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOOPFINDER_WERROR=ON -DLOOPFINDER_BUILD_FUZZERS=ON \
	    -DLOOPFINDER_BUILD_TESTS=OFF -DLOOPFINDER_BUILD_BENCHMARKS=OFF

program: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) --target loopfinder

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR)

run: program
	mkdir -p $(EXAMPLE_DIR)
	cp examples/Data.txt $(EXAMPLE_DIR)/Data.txt
	cd $(EXAMPLE_DIR) && $(abspath $(BUILD_DIR))/loopfinder

test: test-release test-sanitize test-fuzz

test-release: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Any finding of either sanitizer, or a leak at exit, fails the test that met it.
test-sanitize: deps $(SANITIZE_DIR)/build.ninja
	cmake --build $(SANITIZE_DIR)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

fuzz-build: deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) --target $(addsuffix _fuzz,$(FUZZ_TARGETS))

# Each target starts from the checked-in corpus; what it adds goes to build/fuzz/corpus and
# what it finds to build/fuzz/findings, never into the source tree.
define run-fuzzers
	@for target in $(FUZZ_TARGETS); do \
	    mkdir -p $(FUZZ_DIR)/corpus/$$target $(FUZZ_DIR)/findings && \
	    echo "fuzzing $$target for $(1) s" && \
	    $(FUZZ_DIR)/fuzz/$${target}_fuzz -max_total_time=$(1) -print_final_stats=1 \
	        -artifact_prefix=$(FUZZ_DIR)/findings/$${target}- \
	        $(FUZZ_DIR)/corpus/$$target $$( [ -d fuzz/corpus/$$target ] && echo fuzz/corpus/$$target ) \
	        2> $(FUZZ_DIR)/$$target.log \
	        || { tail -n 40 $(FUZZ_DIR)/$$target.log; exit 1; }; \
	    grep -E '^#[0-9]+[[:space:]]+DONE' $(FUZZ_DIR)/$$target.log; \
	done
endef

test-fuzz: fuzz-build
	$(call run-fuzzers,$(FUZZ_TEST_SECONDS))

fuzz: fuzz-build
	$(call run-fuzzers,$(FUZZ_SECONDS))

install: program
	cmake --build $(BUILD_DIR) --target manpage
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

bench: program
	bench/ring.sh $(BUILD_DIR)/loopfinder 1000
	WORKLOADS=complete143 bench/picture_workloads.sh $(BUILD_DIR)/loopfinder "" 1

package: build
	cd $(BUILD_DIR) && cpack

clean:
	rm -rf build

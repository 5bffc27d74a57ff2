# Commands for users and developers:
#   make run       build the optimised program alone and run it on examples/Data.txt
#   make           build the program, its companion loopfinder-names and their manual pages
#   make test      build and run every test, stage by stage: the optimised suite as soon as its
#                  tree is built, then the same suite built with AddressSanitizer and
#                  UndefinedBehaviorSanitizer, then each fuzz target for a few seconds
#   make fuzz      run each fuzz target for FUZZ_SECONDS seconds (default 600)
#   make install   install the program, its companion, their manual pages, the examples and the
#                  licence under PREFIX (default /usr/local)
#   make uninstall remove exactly what make install put under PREFIX
#   make bench     the whole-program workloads
#   make fault-sweep  fail each call of malloc, calloc, realloc, open, read, pread, write, close
#                  and rename in turn on the fault sweep's workloads (make test tries three of each,
#                  and every allocation of the program's own code and of the companion's)
#   make package   the Debian package, in build/release (the same bytes from the same commit)
#   make lint-package  check that package with lintian and hardening-check
#   make check-reproducible  build the last commit's package in two fresh clones; same bytes?
#   make test-clang    build the optimised program and the tests with clang++ and run them
#   make test-arm64    cross-build the program and the tests for 64-bit Arm and run them under
#                      qemu-aarch64 (adds the arm64 architecture to dpkg; removes no package)
# Each first installs, through apt-get, the Debian packages that it needs and the machine lacks:
# building the program needs only PROGRAM_PACKAGES; tests, fuzz targets, benchmarks and the
# package each add their own.

BUILD_DIR    := build/release
SANITIZE_DIR := build/sanitize
FUZZ_DIR     := build/fuzz
CLANG_DIR    := build/clang
ARM64_DIR    := build/arm64
EXAMPLE_DIR  := build/example
PREFIX       ?= /usr/local
FUZZ_SECONDS ?= 600
# The fuzz targets' share of `make test`, each.
FUZZ_TEST_SECONDS := 5
FUZZ_TARGETS := data_file text_draw png_stream csv_graph
PROGRAM_PACKAGES := cmake ninja-build g++ pkg-config libfreetype-dev libfontconfig-dev libpng-dev \
                    zlib1g-dev libisal-dev fonts-dejavu-core
# The companion loopfinder-names reads DOT through Graphviz's cgraph and GraphML through Expat,
# and walks cycles and strongly connected groups with Boost.Graph (headers only).
NAMES_PACKAGES   := libgraphviz-dev libexpat1-dev libboost-graph-dev
# The companion's format readers are checked against the tools whose reading they must match:
# Graphviz's gvpr, Python's csv module and NetworkX.
TEST_PACKAGES    := libgtest-dev libgmock-dev libbenchmark-dev graphviz python3 python3-networkx
FUZZ_PACKAGES    := clang libclang-rt-14-dev llvm
# CPack asks dpkg-shlibdeps for the package's library dependencies; the benchmarks time with
# /usr/bin/time.
PACKAGE_PACKAGES := dpkg-dev
BENCH_PACKAGES   := time
# What the package ships, so that `make package` and `make install` build nothing else.
SHIPPED_TARGETS  := loopfinder loopfinder-names manpage debian_changelog
SUDO        := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)
JOBS        := $(shell nproc 2>/dev/null || echo 2)
# Every date the build and the package record is the last commit's, so that the same commit
# gives the same bytes wherever and whenever it is built.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
ifneq ($(SOURCE_DATE_EPOCH),)
export SOURCE_DATE_EPOCH
endif

.PHONY: all deps names-deps names-configured test-deps fuzz-deps program build run test \
        release-tests-configured \
        release-tests-build test-release test-sanitize sanitize-build fuzz-build test-fuzz fuzz \
        fault-sweep install uninstall bench package lint-package check-reproducible test-clang \
        clang-build arm64-deps arm64-build test-arm64 clean

all: build

# Installs those of the Debian packages $(1) that the machine lacks, and refuses an install that
# would remove any package.
define install-missing
	missing=""; \
	for package in $(1); do \
	    dpkg-query -W -f='$${Status}\n' $$package 2>/dev/null | grep -q '^install ok installed$$' \
	        || missing="$$missing $$package"; \
	done; \
	if [ -n "$$missing" ]; then \
	    echo "Installing:$$missing"; \
	    $(SUDO) apt-get update -q && \
	    removed=$$(apt-get -s install --no-install-recommends $$missing | grep '^Remv'); \
	    if [ -n "$$removed" ]; then \
	        echo "refusing to install:$$missing would remove packages:"; echo "$$removed"; exit 1; \
	    fi; \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --no-install-recommends $$missing; \
	fi
endef

deps:
	@$(call install-missing,$(PROGRAM_PACKAGES))

names-deps: deps
	@$(call install-missing,$(NAMES_PACKAGES))

test-deps: names-deps
	@$(call install-missing,$(TEST_PACKAGES))

# The fuzz targets include the companion's CSV reader.
fuzz-deps: names-deps
	@$(call install-missing,$(FUZZ_PACKAGES))

# The release tree starts as the program's alone, so that building the program needs neither
# GoogleTest nor Google Benchmark, nor the companion's Graphviz and Expat; the companion and the
# tests switch their parts on in the same tree, once.
RELEASE_CONFIGURE := cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOOPFINDER_WERROR=ON

$(BUILD_DIR)/build.ninja: | deps
	$(RELEASE_CONFIGURE) -DLOOPFINDER_BUILD_TESTS=OFF -DLOOPFINDER_BUILD_BENCHMARKS=OFF \
	    -DLOOPFINDER_BUILD_NAMES=OFF

names-configured: names-deps $(BUILD_DIR)/build.ninja
	@grep -qx 'LOOPFINDER_BUILD_NAMES:BOOL=ON' $(BUILD_DIR)/CMakeCache.txt \
	    || $(RELEASE_CONFIGURE) -DLOOPFINDER_BUILD_NAMES=ON

release-tests-configured: test-deps
	@grep -qx 'LOOPFINDER_BUILD_TESTS:BOOL=ON' $(BUILD_DIR)/CMakeCache.txt 2>/dev/null \
	    && grep -qx 'LOOPFINDER_BUILD_BENCHMARKS:BOOL=ON' $(BUILD_DIR)/CMakeCache.txt \
	    && grep -qx 'LOOPFINDER_BUILD_NAMES:BOOL=ON' $(BUILD_DIR)/CMakeCache.txt \
	    || $(RELEASE_CONFIGURE) -DLOOPFINDER_BUILD_TESTS=ON -DLOOPFINDER_BUILD_BENCHMARKS=ON \
	           -DLOOPFINDER_BUILD_NAMES=ON

release-tests-build: release-tests-configured
	cmake --build $(BUILD_DIR)

# No benchmarks there: their figures would measure the sanitizers.
$(SANITIZE_DIR)/build.ninja: | test-deps
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DLOOPFINDER_WERROR=ON -DLOOPFINDER_SANITIZE=ON -DLOOPFINDER_BUILD_BENCHMARKS=OFF

$(CLANG_DIR)/build.ninja: | test-deps fuzz-deps
	cmake -S . -B $(CLANG_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
	    -DLOOPFINDER_WERROR=ON -DLOOPFINDER_BUILD_BENCHMARKS=OFF

$(FUZZ_DIR)/build.ninja: | fuzz-deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
	    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOOPFINDER_WERROR=ON -DLOOPFINDER_BUILD_FUZZERS=ON \
	    -DLOOPFINDER_BUILD_TESTS=OFF -DLOOPFINDER_BUILD_BENCHMARKS=OFF

program: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) --target loopfinder

build: names-configured
	cmake --build $(BUILD_DIR) --target $(SHIPPED_TARGETS)

run: program
	mkdir -p $(EXAMPLE_DIR)
	cp examples/Data.txt $(EXAMPLE_DIR)/Data.txt
	cd $(EXAMPLE_DIR) && $(abspath $(BUILD_DIR))/loopfinder

# One stage of `make test`: its heading, its build, its run, and a line with its counts.
# $(1): the heading, $(2): the build target, $(3): the run target, $(4): its results file.
define test-stage
echo "== $(1): building"; \
$(MAKE) --no-print-directory $(2) && { echo "== $(1): running"; $(MAKE) --no-print-directory $(3); }; \
tests/summarize.sh --stage "$(1)" $(4)
endef

# Each suite answers as soon as its own tree is built, and runs even when one before it failed;
# the last line adds up all of them.
test:
	@rm -f $(BUILD_DIR)/tests.xml $(SANITIZE_DIR)/tests.xml $(FUZZ_DIR)/results.txt; \
	$(call test-stage,1/3 optimised,release-tests-build,test-release,$(BUILD_DIR)/tests.xml); \
	$(call test-stage,2/3 sanitizers,sanitize-build,test-sanitize,$(SANITIZE_DIR)/tests.xml); \
	$(call test-stage,3/3 fuzz targets,fuzz-build,test-fuzz,$(FUZZ_DIR)/results.txt); \
	tests/summarize.sh $(BUILD_DIR)/tests.xml $(SANITIZE_DIR)/tests.xml $(FUZZ_DIR)/results.txt

test-release: release-tests-build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) \
	    --output-junit $(abspath $(BUILD_DIR))/tests.xml

clang-build: test-deps fuzz-deps $(CLANG_DIR)/build.ninja
	cmake --build $(CLANG_DIR)

# The same suite built with Clang: its program must print and draw what GCC's does.
test-clang: clang-build
	ctest --test-dir $(CLANG_DIR) --output-on-failure -j $(JOBS) \
	    --output-junit $(abspath $(CLANG_DIR))/tests.xml

# The cross compiler, qemu and the :arm64 libraries install beside the machine's own. Multiarch
# keeps a library's amd64 and arm64 copies at one version, so apt may bring amd64 ones up to
# date; an install that would remove any package is refused.
ARM64_PACKAGES := g++-aarch64-linux-gnu qemu-user libc6:arm64 libstdc++6:arm64 \
                  libfreetype-dev:arm64 libfontconfig-dev:arm64 libpng-dev:arm64 zlib1g-dev:arm64 \
                  libgtest-dev:arm64 libgmock-dev:arm64 libexpat1-dev:arm64
# libisal-dev:arm64 cannot sit beside libisal-dev:amd64, nor libgraphviz-dev:arm64 beside
# libgraphviz-dev:amd64 (its libgvc6 has no Multi-Arch), so the arm64 ISA-L and cgraph are
# unpacked into the build folder and their .pc files pointed there. CMake gives pkg-config a
# prefix's lib/pkgconfig, not its multiarch folder, when it cross-builds.
ARM64_SYSROOT  := $(abspath $(ARM64_DIR))/sysroot
ARM64_UNPACKED := libisal-dev:arm64 libisal2:arm64 libgraphviz-dev:arm64 libcgraph6:arm64 \
                  libcdt5:arm64

arm64-deps: test-deps
	@dpkg --print-foreign-architectures | grep -qx arm64 \
	    || { echo "Adding the arm64 architecture to dpkg"; $(SUDO) dpkg --add-architecture arm64 \
	         && $(SUDO) apt-get update -q; }; \
	$(call install-missing,$(ARM64_PACKAGES))
	@if [ ! -f $(ARM64_SYSROOT)/usr/lib/pkgconfig/libcgraph.pc ]; then \
	    rm -rf $(ARM64_SYSROOT) && \
	    mkdir -p $(ARM64_SYSROOT)/debs $(ARM64_SYSROOT)/usr/lib/pkgconfig && \
	    (cd $(ARM64_SYSROOT)/debs && apt-get download $(ARM64_UNPACKED)) && \
	    for deb in $(ARM64_SYSROOT)/debs/*.deb; do dpkg-deb -x "$$deb" $(ARM64_SYSROOT) || exit 1; done && \
	    for pc in libisal libcgraph; do \
	        sed 's|^prefix=.*|prefix=$(ARM64_SYSROOT)/usr|' \
	            $(ARM64_SYSROOT)/usr/lib/aarch64-linux-gnu/pkgconfig/$$pc.pc \
	            > $(ARM64_SYSROOT)/usr/lib/pkgconfig/$$pc.pc || exit 1; \
	    done; \
	fi

# No benchmarks and no fuzz targets: only the suite runs here. As a prefix path, the sysroot
# stays in the cache and pkg-config finds ISA-L and cgraph there whenever CMake configures again.
# The built programs find the sysroot's libraries through their RPATH, which, unlike a RUNPATH,
# the loader also searches for a library's own libraries (cgraph's libcdt).
$(ARM64_DIR)/build.ninja: | arm64-deps
	cmake -S . -B $(ARM64_DIR) -G Ninja -DCMAKE_PREFIX_PATH=$(ARM64_SYSROOT)/usr \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_EXE_LINKER_FLAGS=-Wl,--disable-new-dtags \
	    -DLOOPFINDER_WERROR=ON -DLOOPFINDER_BUILD_BENCHMARKS=OFF -DLOOPFINDER_BUILD_FUZZERS=OFF

arm64-build: arm64-deps $(ARM64_DIR)/build.ninja
	cmake --build $(ARM64_DIR)

# The same suite on 64-bit Arm: the program must print and draw there what it does here.
test-arm64: arm64-build
	ctest --test-dir $(ARM64_DIR) --output-on-failure -j $(JOBS) \
	    --output-junit $(abspath $(ARM64_DIR))/tests.xml

sanitize-build: test-deps $(SANITIZE_DIR)/build.ninja
	cmake --build $(SANITIZE_DIR)

# Any finding of either sanitizer, or a leak at exit, fails the test that met it.
test-sanitize: sanitize-build
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS) \
	        --output-junit $(abspath $(SANITIZE_DIR))/tests.xml

fuzz-build: fuzz-deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) --target $(addsuffix _fuzz,$(FUZZ_TARGETS))

# Every call the fault shim counts in a clean run is made to fail, once and, for allocations and
# writes, from then on; the tables of outcomes go to build/release/fault-sweep.md.
fault-sweep: release-tests-configured
	cmake --build $(BUILD_DIR) --target fault_sweep_test
	rm -f $(BUILD_DIR)/fault-sweep.md
	LOOPFINDER_SWEEP_CALLS=all LOOPFINDER_SWEEP_TABLE=$(abspath $(BUILD_DIR))/fault-sweep.md \
	    $(BUILD_DIR)/tests/fault_sweep_test

# Each target starts from the checked-in corpus; what it adds goes to build/fuzz/corpus and
# what it finds to build/fuzz/findings, never into the source tree. Every target runs; each
# adds "passed NAME" or "failed NAME" to build/fuzz/results.txt, and a failure ends the call
# with a non-zero status.
define run-fuzzers
	@failed=0; \
	for target in $(FUZZ_TARGETS); do \
	    mkdir -p $(FUZZ_DIR)/corpus/$$target $(FUZZ_DIR)/findings && \
	    echo "fuzzing $$target for $(1) s" && \
	    if $(FUZZ_DIR)/fuzz/$${target}_fuzz -max_total_time=$(1) -print_final_stats=1 \
	        -artifact_prefix=$(FUZZ_DIR)/findings/$${target}- \
	        $(FUZZ_DIR)/corpus/$$target $$( [ -d fuzz/corpus/$$target ] && echo fuzz/corpus/$$target ) \
	        2> $(FUZZ_DIR)/$$target.log; then \
	    grep -E '^#[0-9]+[[:space:]]+DONE' $(FUZZ_DIR)/$$target.log; \
	    echo "passed $$target" >> $(FUZZ_DIR)/results.txt; \
	    else \
	    tail -n 40 $(FUZZ_DIR)/$$target.log; failed=1; \
	    echo "failed $$target" >> $(FUZZ_DIR)/results.txt; \
	    fi; \
	done; \
	exit $$failed
endef

test-fuzz: fuzz-build
	$(call run-fuzzers,$(FUZZ_TEST_SECONDS))

fuzz: fuzz-build
	$(call run-fuzzers,$(FUZZ_SECONDS))

# What an install put under a prefix, so that uninstall removes that and nothing else: the
# files, then the folders the install created, deepest first. CPack's own install overwrites
# CMake's install_manifest.txt, so the record is kept apart, one file per prefix.
INSTALL_RECORD = $(BUILD_DIR)/installed/$(subst /,_,$(abspath $(PREFIX)))
# Where CMake installs, below the prefix (GNUInstallDirs' defaults).
INSTALL_FOLDERS := bin share/man/man1 share/doc/loopfinder/examples

install: build
	@mkdir -p $(dir $(INSTALL_RECORD)); : > $(INSTALL_RECORD).folders; \
	for folder in $(addprefix $(abspath $(PREFIX))/,$(INSTALL_FOLDERS)); do \
	    while [ ! -d "$$folder" ]; do echo "$$folder" >> $(INSTALL_RECORD).folders; folder=$$(dirname "$$folder"); done; \
	done
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)
	cp $(BUILD_DIR)/install_manifest.txt $(INSTALL_RECORD).files

uninstall:
	@[ -f $(INSTALL_RECORD).files ] || { echo "nothing installed under $(PREFIX) from this build"; exit 1; }
	xargs -d '\n' rm -f < $(INSTALL_RECORD).files
	@sort -r -u $(INSTALL_RECORD).folders | while read -r folder; do rmdir "$$folder" 2>/dev/null || true; done
	rm -f $(INSTALL_RECORD).files $(INSTALL_RECORD).folders

bench: program
	@$(call install-missing,$(BENCH_PACKAGES))
	bench/ring.sh $(BUILD_DIR)/loopfinder 1000
	WORKLOADS=complete143 bench/picture_workloads.sh $(BUILD_DIR)/loopfinder "" 1

package: build
	@$(call install-missing,$(PACKAGE_PACKAGES))
	cd $(BUILD_DIR) && cpack

# lintian must find nothing to report, not even at the pedantic level; hardening-check must
# find every protection of Debian's builds.
lint-package: package
	@for package in lintian devscripts; do \
	    dpkg-query -W -f='$${Status}\n' $$package 2>/dev/null | grep -q '^install ok installed$$' \
	        || { $(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive \
	             $(SUDO) apt-get install -y -q --no-install-recommends lintian devscripts; break; }; \
	done
	@deb=$$(ls $(BUILD_DIR)/loopfinder_*.deb) && \
	{ lintian --pedantic --display-info --display-experimental "$$deb" > $(BUILD_DIR)/lintian.txt \
	    && [ ! -s $(BUILD_DIR)/lintian.txt ] || { cat $(BUILD_DIR)/lintian.txt; exit 1; }; } && \
	scratch=$$(mktemp -d) && trap 'rm -rf "$$scratch"' EXIT && \
	dpkg-deb -x "$$deb" "$$scratch" && \
	hardening-check --nocfprotection "$$scratch/usr/bin/loopfinder" && \
	echo "lintian and hardening-check: passed"

# Two clones in two folders, built one after the other, must give the same package.
check-reproducible:
	@scratch=$$(mktemp -d) && trap 'rm -rf "$$scratch"' EXIT && \
	for clone in first second; do \
	    git clone -q . "$$scratch/$$clone" && \
	    $(MAKE) -C "$$scratch/$$clone" package > "$$scratch/$$clone.log" 2>&1 \
	        || { tail -n 40 "$$scratch/$$clone.log"; exit 1; }; \
	done && \
	sha256sum $$scratch/*/build/release/loopfinder_*.deb && \
	cmp $$scratch/first/build/release/loopfinder_*.deb $$scratch/second/build/release/loopfinder_*.deb && \
	echo "package reproducible: passed"

clean:
	rm -rf build

# QV27K PLU manager: `make demo` and `make test` are the two commands to know.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages for building, testing and the demo.
PACKAGES = cmake g++ make pkg-config qt6-base-dev qt6-serialport-dev \
           libsimpleini-dev libicu-dev libgtest-dev libbenchmark-dev libgl-dev \
           libcsv-dev libxlsxwriter-dev zlib1g-dev qt6-charts-dev qt6-svg-dev \
           xvfb xauth imagemagick poppler-utils python3-openpyxl \
           qt6-translations-l10n strace \
           postgresql libqt6sql6-sqlite libqt6sql6-psql \
           systemd \
           lintian desktop-file-utils appstream man-db dpkg-dev groff-base \
           bash-completion librsvg2-bin
# ... and for `make fuzz` (libFuzzer comes with clang's runtime libraries).
FUZZ_PACKAGES = clang libclang-rt-dev

# The fuzz build: clang, every target instrumented for libFuzzer, ASan and
# UBSan; each target runs FUZZ_TIME seconds on its working corpus
# ($(FUZZ_BUILD)/corpus/<target>, seeded from fuzz/corpus/<target>).
# FUZZ_TARGETS="catalogue csvimport" builds and runs only those targets.
FUZZ_BUILD ?= build-fuzz
FUZZ_TIME ?= 60
FUZZ_TARGETS ?= $(notdir $(wildcard fuzz/corpus/*))

# The sanitizer build: gcc with AddressSanitizer and UndefinedBehaviorSanitizer
# in its own folder; `make sanitize` runs the whole suite there. The test cases
# in SANITIZE_SKIP (GoogleTest names, Suite.Case, ':' between them, '*'
# allowed) are left out of that run.
SANITIZE_BUILD ?= build-asan
SANITIZE_SKIP ?=
export ASAN_OPTIONS ?= detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1
export UBSAN_OPTIONS ?= halt_on_error=1:print_stacktrace=1

.PHONY: all deps deps-fuzz configure build test demo bench fuzz sanitize package clean

all: build

# $(call install-missing,PACKAGES): installs those not installed yet.
define install-missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" -ne 0 ] && SUDO=sudo; \
	  $$SUDO apt-get update -q && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -q $$missing; \
	fi
endef

deps:
	$(call install-missing,$(PACKAGES))

deps-fuzz: deps
	$(call install-missing,$(FUZZ_PACKAGES))

# ccache, where installed, keeps rebuilds of a fresh clone short.
CCACHE = $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CCACHE)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bin/bench_*; do [ -x $$b ] && $$b; done

demo: build
	./tools/demo.sh $(BUILD)

# The Debian package qv27k_<version>_<arch>.deb in $(BUILD): the three programs
# and the files made for the package, then CPack (cmake/Packaging.cmake).
package: configure
	cmake --build $(BUILD) -j $(JOBS) --target qv27k-manager qv27k qv27k-sim qv27k-package-files
	cd $(BUILD) && cpack -G DEB
	@echo "Package: $$(ls -t $(abspath $(BUILD))/qv27k_*.deb | head -n 1)"

$(SANITIZE_BUILD)/CMakeCache.txt:
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV27K_SANITIZE=ON -DQV27K_BENCH=OFF $(CCACHE)

sanitize: deps $(SANITIZE_BUILD)/CMakeCache.txt
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(if $(SANITIZE_SKIP),GTEST_FILTER='-$(SANITIZE_SKIP)') \
	  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

$(FUZZ_BUILD)/CMakeCache.txt:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DQV27K_FUZZ=ON -DQV27K_TESTS=OFF -DQV27K_BENCH=OFF $(CCACHE)

fuzz: deps-fuzz $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addsuffix _fuzz,$(FUZZ_TARGETS))
	@failed=""; mkdir -p $(FUZZ_BUILD)/artifacts; \
	for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t && cp fuzz/corpus/$$t/* $(FUZZ_BUILD)/corpus/$$t/; \
	  echo "fuzzing $$t for $(FUZZ_TIME) s (log: $(FUZZ_BUILD)/$$t.log)"; \
	  if $(FUZZ_BUILD)/bin/$${t}_fuzz -max_total_time=$(FUZZ_TIME) -print_final_stats=1 \
	       -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$t- $(FUZZ_BUILD)/corpus/$$t \
	       >$(FUZZ_BUILD)/$$t.log 2>&1; then \
	    grep -E "^stat::(number_of_executed_units|new_units_added)" $(FUZZ_BUILD)/$$t.log | tr '\n' ' '; echo; \
	  else \
	    failed="$$failed $$t"; grep -E "ERROR|SUMMARY|check failed|what\(\)" $(FUZZ_BUILD)/$$t.log | head -n 5; \
	  fi; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzzing found crashes in:$$failed (inputs in $(FUZZ_BUILD)/artifacts)"; exit 1; fi

clean:
	rm -rf $(BUILD)

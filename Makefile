# Short commands over the CMake build. `make run` builds and starts fileward on a
# demo drive made afresh in the build tree (`make run DIR=path` on a real
# directory, `ARGS=...` for its arguments); `make test` builds and runs every
# test, plain and under AddressSanitizer + UndefinedBehaviorSanitizer.
BUILD    ?= build
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE    ?= cmake
GEN      := -G Ninja
FUZZTIME ?= 60
PREFIX   ?= /usr/local
DIR      ?=
ARGS     ?=
# -Werror: on for the builds of the tests and CI, off for `make install` and
# `make package`, so that a newer compiler's new warning does not stop a packager.
WERROR   ?= OFF

.PHONY: all run demo test test-plain test-asan fuzz bench format-check install package sweep soak deps deps-build clean

all: $(BUILD)/release/build.ninja
	$(CMAKE) --build $(BUILD)/release -j $(JOBS)

$(BUILD)/release/build.ninja:
	$(CMAKE) -S . -B $(BUILD)/release $(GEN) -DCMAKE_BUILD_TYPE=Release -DFILEWARD_TESTS=OFF

# Without DIR and ARGS: the demo drive, laid out afresh on every run, so every key
# can be tried on files of no value. With DIR: that directory; with ARGS alone:
# fileward's own arguments, in the directory make was started from.
run: deps-build all
ifeq ($(DIR)$(ARGS),)
	@./tools/demo-drive run $(BUILD)/release/fileward $(BUILD)/demo
else
	@# X leaves with exit code 1: that is the normal end, not a failure.
	@cd "$(if $(DIR),$(DIR),.)" && "$(abspath $(BUILD)/release/fileward)" $(ARGS); \
	  rc=$$?; [ $$rc -eq 1 ] || [ $$rc -eq 0 ] || exit $$rc
endif

# The demo drive alone, in build/demo/c.
demo: deps-build all
	@./tools/demo-drive make $(BUILD)/release/fileward $(BUILD)/demo
	@echo "demo drive: $(BUILD)/demo/c"

# What building needs, and what the tests need besides.
deps-build:
	@./.ci/deps build

deps:
	@./.ci/deps test

test: deps test-plain test-asan

test-plain:
	$(CMAKE) -S . -B $(BUILD)/test $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFILEWARD_FAULT_SEAM=ON
	$(CMAKE) --build $(BUILD)/test -j $(JOBS)
	cd $(BUILD)/test && ctest --output-on-failure -j $(JOBS)

test-asan:
	$(CMAKE) -S . -B $(BUILD)/asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DFILEWARD_FAULT_SEAM=ON -DFILEWARD_SANITIZE=ON
	$(CMAKE) --build $(BUILD)/asan -j $(JOBS)
	cd $(BUILD)/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

fuzz:
	CXX=clang++ $(CMAKE) -S . -B $(BUILD)/fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFILEWARD_FUZZ=ON -DFILEWARD_TESTS=OFF
	$(CMAKE) --build $(BUILD)/fuzz -j $(JOBS)
	@for f in $(BUILD)/fuzz/*_fuzzer; do \
	  [ -f "$$f" ] && [ -x "$$f" ] || continue; \
	  name=$$(basename $$f); mkdir -p $(BUILD)/fuzz/corpus/$$name $(BUILD)/fuzz/artifacts fuzz/corpus/$$name; \
	  $$f -max_total_time=$(FUZZTIME) -print_final_stats=1 -artifact_prefix=$(BUILD)/fuzz/artifacts/$$name- \
	    $(BUILD)/fuzz/corpus/$$name fuzz/corpus/$$name || exit 1; \
	done

# `make install PREFIX=/usr DESTDIR=/tmp/stage`: the binary, the manual page and
# the notes, under DESTDIR/PREFIX.
install: deps-build
	$(CMAKE) -S . -B $(BUILD)/install $(GEN) -DCMAKE_BUILD_TYPE=Release -DFILEWARD_TESTS=OFF \
	  -DFILEWARD_BENCH=OFF -DFILEWARD_WERROR=$(WERROR) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	$(CMAKE) --build $(BUILD)/install -j $(JOBS)
	DESTDIR=$(DESTDIR) $(CMAKE) --install $(BUILD)/install

# `make package`: build/package/fileward_<version>-<revision>_<arch>.deb.
package: deps-build
	$(CMAKE) -S . -B $(BUILD)/package $(GEN) -DCMAKE_BUILD_TYPE=Release -DFILEWARD_TESTS=OFF \
	  -DFILEWARD_BENCH=OFF -DFILEWARD_WERROR=$(WERROR) -DCMAKE_INSTALL_PREFIX=/usr
	$(CMAKE) --build $(BUILD)/package -j $(JOBS)
	cd $(BUILD)/package && cpack -G DEB
	@ls $(BUILD)/package/*.deb

# The fault sweep with every host call failed in turn (make test samples it).
sweep: deps
	$(CMAKE) -S . -B $(BUILD)/test $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFILEWARD_FAULT_SEAM=ON
	$(CMAKE) --build $(BUILD)/test -j $(JOBS)
	FILEWARD_SWEEP=full ./$(BUILD)/test/reliability_tests --gtest_filter='FaultSweep.*'

# The long monkey: 100,000 random keys under ASan + UBSan (make test types 3,000).
SOAKKEYS ?= 100000
soak: deps
	$(CMAKE) -S . -B $(BUILD)/asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DFILEWARD_FAULT_SEAM=ON -DFILEWARD_SANITIZE=ON
	$(CMAKE) --build $(BUILD)/asan -j $(JOBS)
	FILEWARD_MONKEY_KEYS=$(SOAKKEYS) ./$(BUILD)/asan/reliability_tests --gtest_filter='Monkey.*'

bench: all
	./bench/run-all

format-check:
	./.ci/format-check

clean:
	rm -rf $(BUILD)

# Thin wrapper around CMake. `make test` and `make run` install what is missing first.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
CTEST_FLAGS := --output-on-failure -j $(JOBS) --timeout 300
# Let ccache share results between clones in different folders (CI builds a fresh clone).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all deps configure build test test-sanitize run preview bench package clean

all: build

deps:
	@bash scripts/install-deps

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD_DIR)/CMakeCache.txt

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD_DIR) $(CTEST_FLAGS)

# A separate build with AddressSanitizer and UndefinedBehaviorSanitizer running the same
# suite; leaks in our code fail it, system-library leaks are listed in scripts/lsan.supp.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug \
	  -DTAVRIK_SANITIZE=ON -DTAVRIK_BUILD_BENCHMARKS=OFF
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	QT_QPA_PLATFORM=offscreen \
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  ctest --test-dir $(SANITIZE_DIR) $(CTEST_FLAGS)

# On a display the frame opens for a person. Without one, examples/demo.script runs on the
# offscreen platform: the demo device exported as a DCF into demo-output/, a picture of the
# dialog beside it, and an account of the calls the DTM received (from the trace).
DEMO_DIR := demo-output
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD_DIR)/bin/tavrik-frame; \
	else \
	  echo "make run: no display (DISPLAY and WAYLAND_DISPLAY are unset), so examples/demo.script runs offscreen."; \
	  mkdir -p $(DEMO_DIR) && \
	  QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bin/tavrik-frame \
	    --script examples/demo.script --trace $(DEMO_DIR)/trace.jsonl && \
	  echo "make run: the DTM received, in order (count, interface.call):" && \
	  sed -n 's/^{"seq":[0-9]*,"to":"dtm","interface":"\([^"]*\)","call":"\([^"]*\)".*/\1.\2/p' \
	    $(DEMO_DIR)/trace.jsonl | \
	    awk '!($$0 in n) { order[++k] = $$0 } { n[$$0]++ } END { for (i = 1; i <= k; i++) printf "  %4d  %s\n", n[order[i]], order[i] }' && \
	  sed -n 's/.*"call":"\(Export[A-Za-z]*\)","args":{"path":"\([^"]*\)"},"result":\([a-z]*\).*/make run: \1 of \2 answered \3./p' \
	    $(DEMO_DIR)/trace.jsonl && \
	  echo "make run: files in $(DEMO_DIR)/: DEMO-IO16.dcf (the export), export-dialog.png (the dialog before OK), trace.jsonl (every call)."; \
	fi

# On a display the preview opens the example layout description that uses every feature of
# the format for a person. Without one examples/layouts/device-settings.script runs on the
# offscreen platform: the picture of its Inputs page goes to demo-output/, with the UI
# events the preview received on the way.
PREVIEW := examples/layouts/device-settings
PREVIEW_ARGS := $(PREVIEW).xml --data $(PREVIEW)-data.xml --size 800x560
preview: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD_DIR)/bin/tavrik-preview $(PREVIEW_ARGS); \
	else \
	  echo "make preview: no display (DISPLAY and WAYLAND_DISPLAY are unset), so $(PREVIEW).script runs offscreen."; \
	  mkdir -p $(DEMO_DIR) && \
	  QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bin/tavrik-preview $(PREVIEW_ARGS) \
	    --script $(PREVIEW).script --events $(DEMO_DIR)/preview-events.jsonl && \
	  echo "make preview: files in $(DEMO_DIR)/: preview.png (the Inputs page), preview-events.jsonl (the UI events)."; \
	fi

# The Debian packages (debian/), built by dpkg-buildpackage from a copy of this tree into
# $(BUILD_DIR)/packages/: libtavrik-ui1, libtavrik-ui-dev, tavrik, tavrik-doc and the debug
# symbols, installable with `apt install ./libtavrik-ui1_*.deb ./tavrik_*.deb ...`.
PACKAGE_DIR := $(BUILD_DIR)/packages
package: deps
	bash scripts/build-packages . $(PACKAGE_DIR) $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bin/tavrik_bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)

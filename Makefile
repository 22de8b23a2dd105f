# Albora: everything goes through these targets.
#   make run    set up, build and start the application
#   make test   set up, build and run every test suite
SHELL := /bin/bash
BUILD ?= build/native
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
NPM := npm --prefix ui

.PHONY: run test bootstrap ui native display-check \
        test-native test-ui test-browser test-e2e-browser test-e2e-app \
        bench bench-layout bench-renditions bench-bridge bench-import bench-relink bench-canvas bench-fonts fuzz clean

run: display-check native
	exec $(BUILD)/albora

display-check:
	@if [ -z "$${DISPLAY:-}" ] && [ -z "$${WAYLAND_DISPLAY:-}" ]; then \
	  echo "Albora needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2; \
	  echo "Start it from a desktop session (or under Xvfb: xvfb-run make run)." >&2; \
	  exit 1; \
	fi

bootstrap:
	@scripts/bootstrap.sh

ui: bootstrap
	$(NPM) run --silent build

native: ui
	cmake -S native -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD)

test: native
	$(MAKE) --no-print-directory test-native test-ui test-browser test-e2e-browser test-e2e-app

test-native:
	ctest --test-dir $(BUILD) --output-on-failure -j2

test-ui:
	$(NPM) run --silent test

test-browser:
	$(NPM) run --silent test:browser

test-e2e-browser:
	@if ls e2e/browser/*.e2e.ts >/dev/null 2>&1; then \
	  cd ui && npx vitest run --config ../e2e/vitest.browser.config.ts; \
	fi

test-e2e-app:
	@if ls e2e/app/*.e2e.ts >/dev/null 2>&1; then \
	  cd ui && ALBORA_BUILD_DIR=$(abspath $(BUILD)) npx vitest run --config ../e2e/vitest.app.config.ts; \
	fi

bench: bench-layout bench-renditions bench-bridge bench-import bench-canvas bench-fonts

bench-layout: bootstrap
	$(NPM) run --silent bench

bench-renditions: native
	scripts/bench-renditions.sh $(BUILD)

bench-bridge: native
	scripts/bench-bridge.sh $(BUILD)

bench-import: native
	scripts/bench-import.sh $(BUILD)

bench-relink: native
	scripts/bench-relink.sh $(BUILD)

bench-canvas: native
	scripts/bench-canvas.sh $(BUILD)

bench-fonts: native
	scripts/bench-fonts.sh $(BUILD)

fuzz: bootstrap
	scripts/fuzz.sh

clean:
	rm -rf build ui/dist

# Albora: everything goes through these targets.
#   make run    set up, build and start the application
#   make test   set up, build and run every test suite
SHELL := /bin/bash
BUILD ?= build/native
PREFIX ?= /usr/local
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
NPM := npm --prefix ui

.PHONY: run test bootstrap ui native display-check \
        install deb test-install test-native test-ui test-browser test-e2e-browser test-e2e-app test-proof-service \
        bench bench-layout bench-renditions bench-bridge bench-import bench-design bench-relink bench-canvas bench-project bench-fonts bench-cover bench-startup bench-proof-service fuzz clean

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
	$(MAKE) --no-print-directory test-native test-install test-ui test-browser test-e2e-browser test-e2e-app test-proof-service

# Installs into $(PREFIX) (default /usr/local), under $(DESTDIR) when staging. A real install
# refreshes the desktop's caches so the launcher, the icon and the .album type show at once.
install: native
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	@if [ -z "$(DESTDIR)" ]; then \
	  update-mime-database "$(PREFIX)/share/mime" 2>/dev/null || true; \
	  update-desktop-database -q "$(PREFIX)/share/applications" 2>/dev/null || true; \
	  gtk-update-icon-cache -q -t "$(PREFIX)/share/icons/hicolor" 2>/dev/null || true; \
	fi

# The Debian package: $(BUILD)/package/albora_<version>_<arch>.deb
deb: native
	cd $(BUILD) && cpack -G DEB >/dev/null
	@ls $(BUILD)/package/*.deb

# Installs into a temporary folder and validates the desktop entry, metainfo and file type.
test-install:
	scripts/test-install.sh $(BUILD)

test-native:
	ctest --test-dir $(BUILD) --output-on-failure -j2

test-ui:
	$(NPM) run --silent test

test-browser:
	$(NPM) run --silent test:browser

test-e2e-browser:
	@if ls e2e/browser/*.e2e.ts >/dev/null 2>&1; then \
	  cd ui && npx vitest run --config ../e2e/vitest.browser.config.ts \
	    --reporter=default --reporter=json --outputFile.json=$(abspath $(BUILD))/e2e-browser-report.json \
	  || { node ../scripts/failed-tests.mjs $(abspath $(BUILD))/e2e-browser-report.json; exit 1; }; \
	fi

test-proof-service: bootstrap
	npm --prefix proof-service run --silent typecheck
	npm --prefix proof-service test

test-e2e-app:
	@if ls e2e/app/*.e2e.ts >/dev/null 2>&1; then \
	  cd ui && ALBORA_BUILD_DIR=$(abspath $(BUILD)) npx vitest run --config ../e2e/vitest.app.config.ts \
	    --reporter=default --reporter=json --outputFile.json=$(abspath $(BUILD))/e2e-app-report.json \
	  || { node ../scripts/failed-tests.mjs $(abspath $(BUILD))/e2e-app-report.json; exit 1; }; \
	fi

bench: bench-layout bench-renditions bench-bridge bench-import bench-canvas bench-fonts bench-cover bench-startup

bench-layout: bootstrap
	$(NPM) run --silent bench

bench-proof-service: bootstrap
	scripts/bench-proof-service.sh

bench-renditions: native
	scripts/bench-renditions.sh $(BUILD)

bench-bridge: native
	scripts/bench-bridge.sh $(BUILD)

bench-import: native
	scripts/bench-import.sh $(BUILD)

bench-design: native
	scripts/bench-design.sh $(BUILD)

bench-relink: native
	scripts/bench-relink.sh $(BUILD)

bench-canvas: native
	scripts/bench-canvas.sh $(BUILD)

bench-project: native
	scripts/bench-project.sh $(BUILD)

# Long (it builds albums of 24 MP photos), so not part of `make bench`.
.PHONY: bench-export
bench-export: native
	scripts/bench-export.sh $(BUILD)

bench-fonts: native
	scripts/bench-fonts.sh $(BUILD)

bench-cover: native
	scripts/bench-cover.sh $(BUILD)

bench-startup: native
	scripts/bench-startup.sh $(BUILD)

fuzz: bootstrap
	scripts/fuzz.sh

clean:
	rm -rf build ui/dist

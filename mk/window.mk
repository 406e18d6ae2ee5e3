# The desktop window's extras: installing the program for the desktop, the icons,
# and the window start benchmark.
#   make install [PREFIX=/usr/local] [DESTDIR=...]   program, desktop entry, MIME type, icons
#   make icons                                       redraw native/app/icons/*.png and the embedded copy
#   make bench-window                                cold start to first paint, start page vs bare page
PREFIX ?= /usr/local
WINDOW_APP_ID := id.ambarlis.redidozoriair
WINDOW_SHARE = $(DESTDIR)$(PREFIX)/share

.PHONY: install icons bench-window

install: build
	install -Dm755 $(BUILD)/ambarlis $(DESTDIR)$(PREFIX)/bin/ambarlis
	install -Dm644 native/app/desktop/$(WINDOW_APP_ID).desktop $(WINDOW_SHARE)/applications/$(WINDOW_APP_ID).desktop
	install -Dm644 native/app/desktop/$(WINDOW_APP_ID).xml $(WINDOW_SHARE)/mime/packages/$(WINDOW_APP_ID).xml
	@for size in 32 128 256; do \
	  install -Dm644 native/app/icons/ambarlis-$$size.png $(WINDOW_SHARE)/icons/hicolor/$${size}x$${size}/apps/$(WINDOW_APP_ID).png; \
	  install -Dm644 native/app/icons/ambarlis-$$size.png $(WINDOW_SHARE)/icons/hicolor/$${size}x$${size}/mimetypes/application-x-ambarlissda.png; \
	done
	@if [ -z "$(DESTDIR)" ]; then \
	  update-mime-database $(WINDOW_SHARE)/mime 2>/dev/null || true; \
	  update-desktop-database $(WINDOW_SHARE)/applications 2>/dev/null || true; \
	  gtk-update-icon-cache -q -t $(WINDOW_SHARE)/icons/hicolor 2>/dev/null || true; \
	fi
	@echo "install: ambarlis terpasang di $(DESTDIR)$(PREFIX)"

icons:
	native/app/icons/draw-icon.sh

bench-window: build
	@AMBARLIS_BIN=$(abspath $(BUILD)/ambarlis) bench/window.bench.sh

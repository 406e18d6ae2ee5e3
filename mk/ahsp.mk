# AHSP reference database: regenerated on demand, the output is committed.
#   make ahsp-db   rebuild ui/legacy/ahsp-db.js and docs/ahsp-data.md from data/ahsp/
#   make ahsp-ck   re-extract data/ahsp/ck_supplements.csv from the buildings-field workbook
AHSP_CK_XLSX ?= ../shared/fixtures/xlsx/SNI_2025_AHSP.xlsx

.PHONY: ahsp-db ahsp-ck

ahsp-db:
	@node tools/ahsp/build.mjs

ahsp-ck:
	@node tools/ahsp/extract-ck.mjs $(AHSP_CK_XLSX)

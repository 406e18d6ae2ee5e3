# Engine fixed tables (IKK, reference prices, site-price/rental defaults) from data/ikk and data/prices.
.PHONY: engine-data

engine-data:
	@node tools/engine-data/build.mjs

# Two commands: `make run` and `make test`; `make fuzz` runs the fuzz targets, `make soak` the sync simulation. Each installs what the build needs first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 600
SOAK_SECONDS ?= 600

.PHONY: run test build deps configure bench fuzz soak clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD_DIR)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@$(BUILD_DIR)/bench/store_bench
	@$(BUILD_DIR)/bench/inventory_filter_bench
	@$(BUILD_DIR)/bench/invoice_list_bench
	@$(BUILD_DIR)/bench/pos_bench
	@$(BUILD_DIR)/bench/shop_bench
	@$(BUILD_DIR)/bench/seller_sale_bench
	@$(BUILD_DIR)/bench/personal_bench
	@$(BUILD_DIR)/bench/institution_bench
	@$(BUILD_DIR)/bench/sync_merge_bench
	@$(BUILD_DIR)/bench/inventory_card_bench

# Each differential fuzz target for FUZZ_SECONDS (10 minutes unless told).
fuzz: deps
	@bash scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(JOBS)

# The three-computer sync simulation with fresh seeds for SOAK_SECONDS (10
# minutes unless told); each run prints its seed and counts.
soak: build
	@cd $(BUILD_DIR) && LEDGIO_SIM_SECONDS=$(SOAK_SECONDS) QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.qpa.*=false" \
		tests/test_sync_simulation soak

clean:
	@rm -rf $(BUILD_DIR) $(FUZZ_DIR)

# Two commands: `make run` and `make test`; `make fuzz` runs the fuzz targets, `make soak` the sync simulation, `make two-tills` two tills selling against the stand-in. Each installs what the build needs first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 600
SOAK_SECONDS ?= 600
MINUTES ?= 10

.PHONY: run test build deps configure bench fuzz soak two-tills clean

deps:
	@bash scripts/install-deps.sh

# A compiler cache, where the machine has one, makes builds after the first quick.
CACHE_LAUNCHER := $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ $(CACHE_LAUNCHER) >/dev/null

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
		QTEST_FUNCTION_TIMEOUT=$$(( ($(SOAK_SECONDS) + 600) * 1000 )) \
		tests/test_sync_simulation soak

# Two tills, two processes of their own, sell for MINUTES (10 unless told)
# against the stand-in, sync until nothing waits, and are checked for a lost
# or doubled sale, a shared invoice number and a wrong count.
two-tills: build
	@MINUTES=$(MINUTES) bash scripts/two-tills.sh $(BUILD_DIR)

clean:
	@rm -rf $(BUILD_DIR) $(FUZZ_DIR)

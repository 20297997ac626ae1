# Two commands: `make run` and `make test`; `make bench` times what the user waits for in the started program, `make fuzz` runs the fuzz targets, `make soak` the sync simulation, `make two-tills` two tills selling against the stand-in. Each installs what the build needs first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 600
SOAK_SECONDS ?= 600
MINUTES ?= 10
# The shop's sales counts `make bench` runs a sale at.
BENCH_SALES ?= 2000 50000 200000

.PHONY: run test build deps configure bench bench-in-process fuzz soak two-tills clean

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

# The real program started signed in, with sync on against the stand-in,
# driven as a user drives it: each figure beside its aim, and the machine's
# load average before and after, for figures taken on a busy machine read
# differently.
bench: build
	@echo "load average at the start: $$(cut -d' ' -f1-3 /proc/loadavg)"
	@$(BUILD_DIR)/bench/shop_sale_started_bench $(BENCH_SALES)
	@$(BUILD_DIR)/bench/book_started_bench
	@$(BUILD_DIR)/bench/inventory_card_bench
	@echo "load average at the end: $$(cut -d' ' -f1-3 /proc/loadavg)"

# The older benches that time the screens and stores inside their own process.
bench-in-process: build
	@$(BUILD_DIR)/bench/store_bench
	@$(BUILD_DIR)/bench/inventory_filter_bench
	@$(BUILD_DIR)/bench/invoice_list_bench
	@$(BUILD_DIR)/bench/pos_bench
	@$(BUILD_DIR)/bench/shop_bench
	@$(BUILD_DIR)/bench/seller_sale_bench
	@$(BUILD_DIR)/bench/personal_bench
	@$(BUILD_DIR)/bench/institution_bench
	@$(BUILD_DIR)/bench/sync_merge_bench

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

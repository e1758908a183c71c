# The two commands: `make run` and `make test`. Both install what is missing first.
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
FUZZ_BUDGET ?= 120
JOBS       ?= $(shell nproc)
# Tests run two more at a time than there are jobs: many wait on a disk for part of their time
# (syncs, stick mounts, a virtual display, a folder's settle time), and on two cores two tests
# alone leave the cores idle meanwhile (a cold `make test` on two cores: 84 s less).
TEST_JOBS  ?= $(shell echo $$(( $(JOBS) + 2 )))
CMAKE_GEN  := -G Ninja

# Let ccache share its cache between clones of the checkout (CI builds a fresh clone
# on the same machine): paths relative to the checkout, the build folder not hashed.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all deps build run test test-main test-asan test-fuzz format-check format bench clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja:
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: deps $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD)

test: format-check build test-main test-asan test-fuzz

# Every C++ file follows the committed .clang-format; `make format` applies it.
FORMAT_FILES = git ls-files -z --cached --others --exclude-standard '*.cpp' '*.h' '*.c' '*.hpp'
format-check: deps
	@$(FORMAT_FILES) | xargs -0 -n 50 -P $(JOBS) clang-format --dry-run -Werror \
	  || { echo "format-check: run 'make format' and commit the result"; exit 1; }
	@echo "format-check: every C++ file is formatted"

format: deps
	@$(FORMAT_FILES) | xargs -0 -n 50 -P $(JOBS) clang-format -i

# Every test carries its own time limit, from its cost (tests/test-costs.txt, by the rule of
# cmake/FenwixTestCosts.cmake): no limit here for all of them.
test-main:
	@cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

# The display-free libraries, the engines and their tests again, under the sanitizers,
# compiled by clang (a third of GCC's time for this tree), with the fuzz targets beside them.
$(SAN_BUILD)/build.ninja:
	@CC=clang CXX=clang++ cmake -S . -B $(SAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DFW_BUILD_GUI=OFF -DFW_SANITIZE=ON -DFW_FUZZ=ON -DFW_BENCH=OFF >/dev/null

test-asan: deps $(SAN_BUILD)/build.ninja
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(TEST_JOBS) -E '\.de_DE$$'

# The file readers under libFuzzer, in the sanitizer tree, each from its seed corpus. Every target
# fuzz/fuzz_<name>.cpp gets an equal share of one fixed budget (FUZZ_BUDGET seconds of
# fuzzing, at least 5 s a target), so the run's length stays put as targets are added;
# JOBS targets run at a time.
FUZZ_TARGETS := $(sort $(patsubst fuzz/fuzz_%.cpp,%,$(wildcard fuzz/fuzz_*.cpp)))
FUZZ_TIME    := $(shell n=$(words $(FUZZ_TARGETS)); t=$$(( $(FUZZ_BUDGET) / (n > 0 ? n : 1) )); echo $$(( t < 5 ? 5 : t )))

test-fuzz: deps $(SAN_BUILD)/build.ninja
	@cmake --build $(SAN_BUILD) -j $(JOBS) --target $(foreach t,$(FUZZ_TARGETS),fuzz_$(t))
	@bash scripts/fuzz.sh $(SAN_BUILD) $(FUZZ_TIME) $(JOBS) $(FUZZ_TARGETS)

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD) $(SAN_BUILD)

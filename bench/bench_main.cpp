// The one entry point shared by every benchmark file in this folder.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();

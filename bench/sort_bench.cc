// The ordering of a full table given in descending order of start time:
// 800 entries, every one of which moves (the worst case of the exchange
// passes the ordering must match).

#include <benchmark/benchmark.h>

#include <cstdio>

#include "calls/call_table.h"
#include "platform/native_platform.h"
#include "platform/platform_wrapper.h"

namespace talvero {
namespace {

// The real platform with the console line of the ordering dropped.
class QuietPlatform : public PlatformWrapper {
 public:
  QuietPlatform() : PlatformWrapper(&real_) {}
  DosError ConsoleLine(const uint8_t*, size_t) override { return kNoError; }

 private:
  NativePlatform real_;
  ScopedPlatform scope_{this};
};

void BM_SortCallsDescending800(benchmark::State& state) {
  QuietPlatform quiet;
  static CallEntry descending[kCallTableSize];
  for (int i = 0; i < kCallTableSize; ++i) {
    int minute = 1439 - i;  // 23:59 down to 10:40
    char at[16];
    std::snprintf(at, sizeof at, "%02d:%02d", minute / 60, minute % 60);
    descending[i].StartTime = at;
    descending[i].EndTime = at;
    descending[i].Caller = "A Caller, Somewhere";
    descending[i].Baud = 28800;
    descending[i].Line = 1;
  }
  for (auto _ : state) {
    for (int i = 0; i < kCallTableSize; ++i) CallTable[i] = descending[i];
    CallCount = kCallTableSize;
    SortCalls();
    benchmark::DoNotOptimize(CallTable);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SortCallsDescending800)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace talvero

BENCHMARK_MAIN();

// Event capture under load: tolva-sim (in this process) pushes frames over
// loopback UDP at a fixed rate into a capture whose callback only counts
// them. Reported: frames sent, delivered, dropped (and of those, lost in the
// receive queue), and, in a second run, the highest rate with none lost.
#include <benchmark/benchmark.h>
#include <tolva.h>
#include <tolvasim/terminal.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "bench_support.h"

namespace {

using namespace std::chrono_literals;

std::atomic<uint64_t> counted{0};
void Count(int64_t, const uint8_t*) { counted.fetch_add(1, std::memory_order_relaxed); }

struct Outcome {
  uint64_t sent = 0, delivered = 0, overflow = 0;
  double seconds = 0;
};

// One run: `rate` frames a second for `seconds`.
Outcome Push(double rate, double seconds) {
  counted = 0;
  std::mt19937 pick(std::random_device{}());
  uint16_t port = 0;
  for (int attempt = 0; attempt < 50 && port == 0; ++attempt) {
    const auto candidate = static_cast<uint16_t>(20000 + pick() % 30000);
    if (_StartEventCapture(0, 0, candidate, &Count, 0) == 1) port = candidate;
  }
  if (port == 0) return {};
  tolvasim::TerminalOptions options;
  options.state.identity.identity = *tolvasim::IdentityOf(3, 0x312, nullptr);
  options.push.channel = tolvasim::PushOptions::Channel::kUdp;
  options.push.address = "127.0.0.1";
  options.push.port = port;
  options.push.rate = rate;
  options.push.count = static_cast<uint64_t>(rate * seconds);
  const auto start = std::chrono::steady_clock::now();
  auto terminal = tolvasim::Terminal::Start(std::move(options));
  const auto limit = start + std::chrono::duration<double>(seconds * 3 + 5);
  while (terminal->EventsPushed() < static_cast<uint64_t>(rate * seconds) &&
         std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(10ms);
  }
  Outcome outcome;
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.sent = terminal->EventsPushed();
  std::this_thread::sleep_for(300ms);  // what is queued still arrives
  _StopEventCapture();
  terminal->Stop();
  TolvaEventCounts counts{};
  TolvaGetEventCounts(&counts);
  outcome.delivered = counted.load();
  outcome.overflow = counts.overflow;
  return outcome;
}

void Report(benchmark::State& state, const Outcome& outcome) {
  state.counters["sent"] = static_cast<double>(outcome.sent);
  state.counters["delivered"] = static_cast<double>(outcome.delivered);
  state.counters["dropped"] = static_cast<double>(outcome.sent - outcome.delivered);
  state.counters["queue_lost"] = static_cast<double>(outcome.overflow);
  state.counters["sent_per_s"] = static_cast<double>(outcome.sent) / outcome.seconds;
}

// 50,000 frames a second for 10 seconds (half a second in the short form).
void BM_PushedFrames(benchmark::State& state) {
  const double seconds = bench::ShortRun() ? 0.5 : static_cast<double>(state.range(1));
  for (auto _ : state) Report(state, Push(static_cast<double>(state.range(0)), seconds));
}
BENCHMARK(BM_PushedFrames)
    ->Args({50'000, 10})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Doubling the rate, 2 seconds each, until frames are lost or the sender
// cannot keep up; the highest rate that lost none. The short form tries
// the first rate for half a second.
void BM_HighestLosslessRate(benchmark::State& state) {
  const double seconds = bench::ShortRun() ? 0.5 : 2;
  const double highest = bench::ShortRun() ? 50'000 : 3'200'000;
  for (auto _ : state) {
    double best = 0;
    double first_loss = 0;  // the rate that lost frames; 0: the sender ran out first
    for (double rate = 50'000; rate <= highest; rate *= 2) {
      const Outcome outcome = Push(rate, seconds);
      const bool kept_up = static_cast<double>(outcome.sent) >= rate * seconds * 0.99 &&
                           outcome.seconds < seconds * 1.5;
      if (outcome.delivered == outcome.sent)
        best = static_cast<double>(outcome.sent) / outcome.seconds;
      if (outcome.delivered != outcome.sent) first_loss = rate;
      if (outcome.delivered != outcome.sent || !kept_up) break;
    }
    state.counters["lossless_per_s"] = best;
    state.counters["lossy_at_per_s"] = first_loss;
  }
}
BENCHMARK(BM_HighestLosslessRate)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

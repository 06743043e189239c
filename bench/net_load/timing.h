#pragma once
// Clocks, waits and latency percentiles of the load runs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace battlements::bench {

inline int64_t nowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline double nowSeconds() { return static_cast<double>(nowNanoseconds()) * 1e-9; }

// The p-th percentile (0..100) of `samples`, which it sorts; 0 for none.
inline double percentile(std::vector<double>& samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const size_t index = static_cast<size_t>(p / 100.0 * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[std::min(index, samples.size() - 1)];
}

// Waits until `done` holds; false once `failed` holds or `seconds` have passed.
inline bool waitUntil(const std::function<bool()>& done, const std::function<bool()>& failed, double seconds) {
  const double until = nowSeconds() + seconds;
  while (!done()) {
    if (failed() || nowSeconds() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

inline void sleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

}  // namespace battlements::bench

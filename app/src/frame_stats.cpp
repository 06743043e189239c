#include "frame_stats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>

#include "engine/core/value.h"
#include "engine/data/json.h"

namespace app {
namespace {

// Rounded to a microsecond: more digits are noise.
double rounded(double ms) { return std::round(ms * 1000) / 1000; }

}  // namespace

std::string FrameStats::json() const {
  std::vector<double> sorted = stepMs_;
  std::sort(sorted.begin(), sorted.end());
  const size_t n = sorted.size();
  double median = 0, p95 = 0, max = 0;
  if (n > 0) {
    median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    // Nearest rank: the smallest time that at least 95 % of the steps do not exceed.
    p95 = sorted[static_cast<size_t>(std::ceil(0.95 * static_cast<double>(n))) - 1];
    max = sorted.back();
  }
  engine::Value step = engine::Value::object();
  step.set("median", rounded(median));
  step.set("p95", rounded(p95));
  step.set("max", rounded(max));
  engine::Value stats = engine::Value::object();
  stats.set("frames", static_cast<int64_t>(n));
  stats.set("step_ms", std::move(step));
  stats.set("peak_rss_mb", std::round(peakResidentMb() * 10) / 10);
  engine::Value out = engine::Value::object();
  out.set("frame_stats", std::move(stats));
  return engine::toJson(out);
}

double peakResidentMb() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace app

#pragma once
// The simulation step's times over a run and the process's peak memory, printed at exit as
// {"frame_stats":{"frames":N,"step_ms":{"median":M,"p95":P,"max":X},"peak_rss_mb":R}}.
#include <string>
#include <vector>

namespace app {

class FrameStats {
 public:
  void reserve(size_t frames) { stepMs_.reserve(frames); }
  void add(double stepMs) { stepMs_.push_back(stepMs); }
  // The JSON line; every time is 0 for a run of no frames.
  std::string json() const;

 private:
  std::vector<double> stepMs_;
};

// The process's peak resident memory in megabytes (MiB).
double peakResidentMb();

}  // namespace app

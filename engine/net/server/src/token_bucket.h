#pragma once
// A rate: `rate` tokens a second, up to `capacity` (one second's worth unless given) saved up.
#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine::net {

class TokenBucket {
 public:
  TokenBucket(double rate, double now, double capacity = 0)
      : rate_(rate), capacity_(capacity > 0 ? capacity : rate), tokens_(capacity_), last_(now) {}

  bool take(double now) { return takeUpTo(1, now) == 1; }

  // Takes as many of `wanted` tokens as there are; the number taken.
  size_t takeUpTo(size_t wanted, double now) {
    tokens_ = std::min(capacity_, tokens_ + std::max(0.0, now - last_) * rate_);
    last_ = now;
    const size_t taken = std::min(wanted, static_cast<size_t>(std::floor(tokens_)));
    tokens_ -= static_cast<double>(taken);
    return taken;
  }

 private:
  double rate_;
  double capacity_;
  double tokens_;
  double last_;
};

}  // namespace engine::net

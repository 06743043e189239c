#pragma once
// Per-client message rate: `rate` tokens a second, up to one second's worth saved up.
#include <algorithm>

namespace engine::net {

class TokenBucket {
 public:
  TokenBucket(double rate, double now) : rate_(rate), tokens_(rate), last_(now) {}

  bool take(double now) {
    tokens_ = std::min(rate_, tokens_ + std::max(0.0, now - last_) * rate_);
    last_ = now;
    if (tokens_ < 1.0) return false;
    tokens_ -= 1.0;
    return true;
  }

 private:
  double rate_;
  double tokens_;
  double last_;
};

}  // namespace engine::net

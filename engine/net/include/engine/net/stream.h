#pragma once
// A state stream message: the owner writes typed values in order, the other devices read them
// in the same order. Reading stops at the first value of another type than asked for; what was
// read before it stays read.
#include <cstddef>
#include <utility>
#include <variant>
#include <vector>

#include "engine/net/protocol/net_value.h"

namespace engine::net {

class StreamWriter {
 public:
  template <class T>
  void write(T value) {
    values_.emplace_back(std::in_place_type<T>, std::move(value));
  }
  bool empty() const { return values_.empty(); }
  const std::vector<NetValue>& values() const { return values_; }
  // Empties it for the next message, keeping the storage.
  void clear() { values_.clear(); }

 private:
  std::vector<NetValue> values_;
};

class StreamReader {
 public:
  explicit StreamReader(std::vector<NetValue> values) : values_(std::move(values)) {}

  // False, leaving `out` untouched, at the end or at a value of another type; every later read
  // fails too.
  template <class T>
  bool read(T& out) {
    if (stopped_ || next_ == values_.size()) return stop();
    const T* value = std::get_if<T>(&values_[next_]);
    if (!value) return stop();
    out = *value;
    ++next_;
    return true;
  }
  bool stopped() const { return stopped_; }
  size_t valuesRead() const { return next_; }

 private:
  bool stop() {
    stopped_ = true;
    return false;
  }
  std::vector<NetValue> values_;
  size_t next_ = 0;
  bool stopped_ = false;
};

}  // namespace engine::net

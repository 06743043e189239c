/*
 * Turns integers, floats and strings into little-endian bytes and back. The writer appends to a
 * vector the caller owns; the reader walks a span with a cursor that moves only when a read
 * succeeds. The writer puts a 16-bit length in front of a string, but the reader takes the length
 * as an argument, so the caller reads and bounds it first.
 */
#pragma once
// Little-endian readers and writers for the packet codec.
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace engine::net {

// Keeps a reference, so the vector must outlive the writer; bytes already in it stay in front.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}

  void u8(uint8_t v) { out_.push_back(v); }
  void u16(uint16_t v) {
    out_.push_back(static_cast<uint8_t>(v));
    out_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<uint8_t>(v >> shift));
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
  // A 16-bit count or length; false when it does not fit.
  [[nodiscard]] bool count(size_t n) {
    // Refused before anything is written, so a false from here leaves no stray length behind.
    if (n > UINT16_MAX) return false;
    u16(static_cast<uint16_t>(n));
    return true;
  }
  [[nodiscard]] bool str(const std::string& s) {
    if (!count(s.size())) return false;
    out_.insert(out_.end(), s.begin(), s.end());
    return true;
  }
  size_t size() const { return out_.size(); }
  // Writes a 16-bit value at an earlier position (a length known only afterwards).
  void patchU16(size_t at, uint16_t v) {
    // Both bytes must have been written already: indexing does not grow the vector.
    out_[at] = static_cast<uint8_t>(v);
    out_[at + 1] = static_cast<uint8_t>(v >> 8);
  }

 private:
  std::vector<uint8_t>& out_;
};

// Every read checks the remaining length; after the first failure all reads fail.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> in) : in_(in) {}

  bool ok() const { return ok_; }
  bool atEnd() const { return pos_ == in_.size(); }
  size_t remaining() const { return in_.size() - pos_; }

  bool u8(uint8_t& v) {
    if (!need(1)) return false;
    v = in_[pos_++];
    return true;
  }
  bool u16(uint16_t& v) {
    if (!need(2)) return false;
    v = static_cast<uint16_t>(in_[pos_] | (in_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  bool u32(uint32_t& v) {
    if (!need(4)) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return true;
  }
  bool i32(int32_t& v) {
    uint32_t u = 0;
    if (!u32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool f32(float& v) {
    uint32_t u = 0;
    if (!u32(u)) return false;
    v = std::bit_cast<float>(u);
    return true;
  }
  bool bytes(size_t n, std::span<const uint8_t>& out) {
    if (!need(n)) return false;
    // A view into the input, not a copy: it is valid only as long as the packet's bytes are.
    out = in_.subspan(pos_, n);
    pos_ += n;
    return true;
  }
  bool str(size_t length, std::string& s) {
    std::span<const uint8_t> raw;
    if (!bytes(length, raw)) return false;
    s.assign(raw.begin(), raw.end());
    return true;
  }

 private:
  bool need(size_t n) {
    // Comparing with what is left, rather than adding n to the position, cannot overflow. A failed
    // read leaves the cursor where it was.
    if (!ok_ || n > remaining()) ok_ = false;
    return ok_;
  }
  std::span<const uint8_t> in_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace engine::net

#pragma once
// A small JSON-like value. Component fields, operation arguments and dumps pass through it,
// so that only the file loader and writer need the JSON library.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Value {
 public:
  enum class Kind { Null, Bool, Int, Float, String, Array, Object };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : kind_(Kind::Bool), int_(b ? 1 : 0) {}
  Value(int i) : kind_(Kind::Int), int_(i) {}
  Value(int64_t i) : kind_(Kind::Int), int_(i) {}
  Value(uint32_t i) : kind_(Kind::Int), int_(i) {}
  Value(float f) : kind_(Kind::Float), float_(f) {}
  Value(double f) : kind_(Kind::Float), float_(f) {}
  Value(const char* s) : kind_(Kind::String), string_(s) {}
  Value(std::string s) : kind_(Kind::String), string_(std::move(s)) {}
  Value(std::string_view s) : kind_(Kind::String), string_(s) {}

  static Value array(std::vector<Value> items = {});
  static Value object();

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isBool() const { return kind_ == Kind::Bool; }
  bool isNumber() const { return kind_ == Kind::Int || kind_ == Kind::Float; }
  bool isInt() const { return kind_ == Kind::Int; }
  bool isString() const { return kind_ == Kind::String; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isObject() const { return kind_ == Kind::Object; }

  bool asBool() const { return int_ != 0; }
  int64_t asInt() const { return kind_ == Kind::Float ? static_cast<int64_t>(float_) : int_; }
  double asDouble() const { return kind_ == Kind::Int ? static_cast<double>(int_) : float_; }
  const std::string& asString() const { return string_; }

  // Arrays.
  size_t size() const { return items_.size(); }
  const Value& operator[](size_t i) const { return items_[i]; }
  Value& operator[](size_t i) { return items_[i]; }
  void push(Value v) { items_.push_back(std::move(v)); }
  const std::vector<Value>& items() const { return items_; }

  // Objects keep their members in insertion order.
  const Value* find(std::string_view key) const;
  Value& set(std::string_view key, Value v);
  const std::vector<std::string>& keys() const { return keys_; }
  const Value& member(size_t i) const { return items_[i]; }

  std::string kindName() const;
  friend bool operator==(const Value& a, const Value& b);

 private:
  Kind kind_ = Kind::Null;
  int64_t int_ = 0;
  double float_ = 0;
  std::string string_;
  std::vector<Value> items_;       // array items or object member values
  std::vector<std::string> keys_;  // object member names, parallel to items_
};

}  // namespace engine

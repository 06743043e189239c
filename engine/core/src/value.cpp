/*
 * Builds, searches and compares dynamically typed values. An object keeps its keys in keys_ and
 * their values at the same index in items_, so the two must grow together; an array uses items_
 * alone. Key look-up is a linear walk in insertion order.
 */
#include "engine/core/value.h"

namespace engine {

Value Value::array(std::vector<Value> items) {
  Value v;
  v.kind_ = Kind::Array;
  v.items_ = std::move(items);
  return v;
}

Value Value::object() {
  Value v;
  v.kind_ = Kind::Object;
  return v;
}

const Value* Value::find(std::string_view key) const {
  if (kind_ != Kind::Object) return nullptr;
  for (size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key) return &items_[i];
  return nullptr;
}

Value& Value::set(std::string_view key, Value v) {
  // A value of another kind becomes an empty object here and loses its former content.
  if (kind_ != Kind::Object) *this = object();
  for (size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key) return items_[i] = std::move(v);
  keys_.emplace_back(key);
  items_.push_back(std::move(v));
  // This reference can dangle after the next set, because items_ may reallocate.
  return items_.back();
}

std::string Value::kindName() const {
  switch (kind_) {
    case Kind::Null: return "null";
    case Kind::Bool: return "bool";
    case Kind::Int: return "integer";
    case Kind::Float: return "number";
    case Kind::String: return "string";
    case Kind::Array: return "array";
    case Kind::Object: return "object";
  }
  return "?";
}

bool operator==(const Value& a, const Value& b) {
  if (a.isNumber() && b.isNumber()) {
    // Integers are compared as such because large ones can coincide as doubles, for instance 2^53
    // and 2^53 + 1. A mixed pair goes through double, so 1 equals 1.0.
    if (a.kind_ == Value::Kind::Int && b.kind_ == Value::Kind::Int) return a.int_ == b.int_;
    return a.asDouble() == b.asDouble();
  }
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case Value::Kind::Null: return true;
    case Value::Kind::Bool: return a.int_ == b.int_;
    case Value::Kind::String: return a.string_ == b.string_;
    // Key order counts: {a, b} and {b, a} differ even with the same values.
    default: return a.keys_ == b.keys_ && a.items_ == b.items_;
  }
}

}  // namespace engine

#pragma once
// Actions that data binds to buttons, sliders and drop-downs: an operation of a component on a
// target object, with fixed arguments.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/codec.h"
#include "engine/core/handle.h"
#include "engine/core/value.h"

namespace engine {

// Arguments stay as written in the data; the operation converts them.
template <>
struct Codec<Value> {
  static Value encode(const Value& v) { return v; }
  static bool decode(Value& v, const Value& in, DecodeContext&) {
    v = in;
    return true;
  }
  static void remap(Value&, const CopyContext&) {}
};

template <class T>
class Fields;

struct Binding {
  ObjectRef target;
  std::string component;  // registered type name
  std::string op;
  std::vector<Value> args;

  static void describe(Fields<Binding>& f);
  // Read from data: the component type must exist, have the operation and take the fixed
  // arguments, so that a misspelt binding is a load error rather than a dead button.
  static bool check(const Binding& b, DecodeContext& ctx);
  // Calls the operation with the fixed arguments followed by `extra` (a drop-down passes its index).
  // A missing target or operation is logged and does nothing.
  bool invoke(const std::vector<Value>& extra = {}) const;
};

// Calls `op` on the first component of the named type on `target`; false with `error` set when the
// component, operation or arguments do not fit.
bool invokeOperation(Object& target, std::string_view component, std::string_view op, const std::vector<Value>& args,
                     std::string& error);

void invokeAll(const std::vector<Binding>& bindings, const std::vector<Value>& extra = {});

}  // namespace engine

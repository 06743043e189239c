#pragma once
// Enumerations that scene files write by name ("horizontal") instead of by number. A type opts in
// with one line after its declaration:
//   template <> struct Codec<ui::FillMethod> : ui::NamedEnumCodec<ui::FillMethod, ui::kFillMethodNames> {};
// (inside namespace engine).
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/codec.h"

namespace engine::ui {

// `Names` lists the enumerators in value order, starting at 0. Numbers are accepted too.
template <class E, const auto& Names>
struct NamedEnumCodec {
  static Value encode(E v) {
    const auto i = static_cast<size_t>(v);
    return i < Names.size() ? Value(Names[i]) : Value(static_cast<int64_t>(v));
  }
  static bool decode(E& v, const Value& in, DecodeContext& ctx) {
    if (in.isString()) {
      for (size_t i = 0; i < Names.size(); ++i)
        if (in.asString() == Names[i]) {
          v = static_cast<E>(i);
          return true;
        }
    } else if (in.isInt() && in.asInt() >= 0 && in.asInt() < static_cast<int64_t>(Names.size())) {
      v = static_cast<E>(in.asInt());
      return true;
    }
    std::string expected;
    for (std::string_view n : Names) expected += (expected.empty() ? "\"" : ", \"") + std::string(n) + "\"";
    const std::string got = in.isString() ? "\"" + in.asString() + "\"" : in.kindName();
    return ctx.fail("expected one of " + expected + ", got " + got);
  }
  static void remap(E&, const CopyContext&) {}
};

}  // namespace engine::ui

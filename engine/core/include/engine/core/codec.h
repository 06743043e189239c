/*
 * Picks the conversion for a type at compile time: a Codec specialisation offers encode, decode
 * and remap, and the vector codec applies its element type's codec to the items in turn. A decode
 * that returns false has left its message in the shared DecodeContext, and the levels around it
 * put their path in front on the way out. After a copy, remap changes references that still point
 * at originals, using the CopyContext; for plain values it does nothing. The Ref parts that need
 * the full Object type are defined at the end, after object.h.
 */
#pragma once
// How each field type travels to and from a Value, and how copies move references.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/value.h"

namespace engine {

// One context serves a whole nested decode. The error text means something only after a decode
// returned false, as success does not clear it.
struct DecodeContext {
  // Turns a reference written in data into an object; set by the scene loader.
  std::function<Object*(const Value&, std::string& error)> resolveObject;
  // Checking a file before it is built: references are only checked, never resolved or written.
  std::function<bool(const Value&, std::string& error)> checkReference;
  // Plain values are still written to their target while this is set, so a check needs a target it
  // may overwrite.
  bool checkOnly = false;
  std::string error;
  bool errorHasPath = false;

  // Starts a new message without a path, so the next prefix call separates it with a colon.
  // Returning false lets a codec fail in one statement.
  bool fail(std::string message) {
    error = std::move(message);
    errorHasPath = false;
    return false;
  }
  // Adds the field or index where a nested decode failed: "[2].cost: ...".
  bool prefix(const std::string& where) {
    // Called from the innermost level outwards. A bad item 2 gives "[2]: expected ...", and a
    // level around it named "cost" makes that "cost[2]: ..."; a dot goes in only when the path so
    // far starts with a name.
    if (!errorHasPath) error = where + ": " + error;
    else error = where + (error[0] == '[' ? "" : ".") + error;
    errorHasPath = true;
    return false;
  }
};

struct CopyContext {
  // Originals of a copied tree to their copies.
  const std::unordered_map<const Object*, Object*>* remap = nullptr;
  // Receives null when an ObjectRef is empty or its target is gone. The Ref codec takes a result
  // equal to the argument as "leave this reference alone".
  Object* map(Object* original) const;
};

// Writes a reference as its target's serial (the dump's object id), or null.
Value encodeObjectReference(const Object* target);
bool decodeObjectReference(ObjectRef& out, const Value& v, DecodeContext& ctx);
// The first component on `owner` assignable to the wanted type, by dynamic cast.
template <class T>
T* firstComponentOf(Object* owner);

// Declared without a body, so a field type that no specialisation matches fails to compile. The
// second parameter is there for the enable_if conditions.
template <class T, class = void>
struct Codec;

template <>
struct Codec<bool> {
  static Value encode(bool v) { return v; }
  static bool decode(bool& v, const Value& in, DecodeContext& ctx) {
    // The integers 0 and 1 also pass; 2 is an error.
    if (in.isBool()) v = in.asBool();
    else if (in.isInt() && (in.asInt() == 0 || in.asInt() == 1)) v = in.asInt() == 1;
    else return ctx.fail("expected a bool, got " + in.kindName());
    return true;
  }
  // Does nothing, but must exist because the vector codec calls remap for whatever its element
  // type is.
  static void remap(bool&, const CopyContext&) {}
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static Value encode(T v) { return static_cast<int64_t>(v); }
  static bool decode(T& v, const Value& in, DecodeContext& ctx) {
    if (!in.isNumber()) return ctx.fail("expected an integer, got " + in.kindName());
    const double d = in.asDouble();
    // 3.0 passes and 3.5 does not. NaN fails here too, being unequal to itself; an infinity gets
    // through and is stopped by the range check.
    if (d != std::floor(d)) return ctx.fail("expected an integer, got " + formatPlain(d));
    // Checked before the cast, which would otherwise change the value silently: for uint8_t, 256
    // and -1 are both refused.
    if (d < static_cast<double>(std::numeric_limits<T>::min()) ||
        d > static_cast<double>(std::numeric_limits<T>::max()))
      return ctx.fail("integer out of range: " + formatPlain(d));
    v = static_cast<T>(in.asInt());
    return true;
  }
  static void remap(T&, const CopyContext&) {}
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static Value encode(T v) { return static_cast<double>(v); }
  static bool decode(T& v, const Value& in, DecodeContext& ctx) {
    if (!in.isNumber()) return ctx.fail("expected a number, got " + in.kindName());
    v = static_cast<T>(in.asDouble());
    return true;
  }
  static void remap(T&, const CopyContext&) {}
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
  // Written as a number, so renumbering the enumerators changes the meaning of data already saved.
  static Value encode(T v) { return static_cast<int64_t>(v); }
  static bool decode(T& v, const Value& in, DecodeContext& ctx) {
    if (!in.isInt()) return ctx.fail("expected an integer, got " + in.kindName());
    v = static_cast<T>(in.asInt());
    return true;
  }
  static void remap(T&, const CopyContext&) {}
};

template <>
struct Codec<std::string> {
  static Value encode(const std::string& v) { return v; }
  static bool decode(std::string& v, const Value& in, DecodeContext& ctx) {
    if (!in.isString()) return ctx.fail("expected a string, got " + in.kindName());
    v = in.asString();
    return true;
  }
  static void remap(std::string&, const CopyContext&) {}
};

// Callers pass the address of x and rely on the other components following it in memory.
bool decodeFloats(float* out, size_t count, const Value& in, DecodeContext& ctx);

template <>
struct Codec<Vec2> {
  static Value encode(const Vec2& v) { return Value::array({v.x, v.y}); }
  static bool decode(Vec2& v, const Value& in, DecodeContext& ctx) { return decodeFloats(&v.x, 2, in, ctx); }
  static void remap(Vec2&, const CopyContext&) {}
};

template <>
struct Codec<Vec3> {
  static Value encode(const Vec3& v) { return Value::array({v.x, v.y, v.z}); }
  static bool decode(Vec3& v, const Value& in, DecodeContext& ctx) { return decodeFloats(&v.x, 3, in, ctx); }
  static void remap(Vec3&, const CopyContext&) {}
};

template <>
struct Codec<Vec4> {
  static Value encode(const Vec4& v) { return Value::array({v.x, v.y, v.z, v.w}); }
  static bool decode(Vec4& v, const Value& in, DecodeContext& ctx) { return decodeFloats(&v.x, 4, in, ctx); }
  static void remap(Vec4&, const CopyContext&) {}
};

// Rotations are written as Euler degrees [x, y, z] or as a quaternion [x, y, z, w].
template <>
struct Codec<Quat> {
  // Puts w last, though the Quat constructor takes it first: identity is written [0, 0, 0, 1].
  static Value encode(const Quat& q) { return Value::array({q.x, q.y, q.z, q.w}); }
  static bool decode(Quat& q, const Value& in, DecodeContext& ctx);
  static void remap(Quat&, const CopyContext&) {}
};

// Colours: [r, g, b], [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct Codec<Color> {
  static Value encode(const Color& c) { return Value::array({c.r, c.g, c.b, c.a}); }
  static bool decode(Color& c, const Value& in, DecodeContext& ctx);
  static void remap(Color&, const CopyContext&) {}
};

template <>
struct Codec<ObjectRef> {
  static Value encode(const ObjectRef& r) { return encodeObjectReference(r.get()); }
  static bool decode(ObjectRef& r, const Value& in, DecodeContext& ctx) { return decodeObjectReference(r, in, ctx); }
  static void remap(ObjectRef& r, const CopyContext& ctx) { r = ctx.map(r.get()); }
};

template <class T>
struct Codec<Ref<T>> {
  // Only the owning object is written, not which of its components was meant; decode takes the
  // first one of type T.
  static Value encode(const Ref<T>& r) { return encodeObjectReference(r.owner().get()); }
  static bool decode(Ref<T>& r, const Value& in, DecodeContext& ctx) {
    ObjectRef owner;
    if (!decodeObjectReference(owner, in, ctx)) return false;
    // A check does not resolve the owner, so going on would overwrite r with null.
    if (ctx.checkOnly) return true;
    if (!owner) {
      r = nullptr;
      return true;
    }
    T* c = firstComponentOf<T>(owner.get());
    if (!c) return ctx.fail("the referenced object has no component of the wanted type");
    r = c;
    return true;
  }
  static void remap(Ref<T>& r, const CopyContext& ctx);
};

template <class T>
struct Codec<std::vector<T>> {
  static Value encode(const std::vector<T>& v) {
    Value out = Value::array();
    for (const auto& item : v) out.push(Codec<T>::encode(item));
    return out;
  }
  static bool decode(std::vector<T>& v, const Value& in, DecodeContext& ctx) {
    if (!in.isArray()) return ctx.fail("expected an array, got " + in.kindName());
    // Filled apart from v, which therefore keeps its old contents when an item fails.
    std::vector<T> out(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
      T item{};
      if (!Codec<T>::decode(item, in[i], ctx)) return ctx.prefix("[" + std::to_string(i) + "]");
      out[i] = std::move(item);
    }
    v = std::move(out);
    return true;
  }
  static void remap(std::vector<T>& v, const CopyContext& ctx) {
    for (auto& item : v) Codec<T>::remap(item, ctx);
  }
};

}  // namespace engine

#include "engine/core/object.h"

namespace engine {

// Defined only here because get needs the complete Object, which object.h provides.
template <class T>
T* firstComponentOf(Object* owner) {
  return owner ? owner->get<T>() : nullptr;
}

template <class T>
void Codec<Ref<T>>::remap(Ref<T>& r, const CopyContext& ctx) {
  T* original = r.get();
  if (!original) return;
  // Goes through Component so that a member of T with the same name cannot be picked instead.
  Object* from = &static_cast<Component*>(original)->object();
  Object* to = ctx.map(from);
  if (to == from) return;
  // Same position among the components of the same type on the copy.
  const auto originals = from->getAll<T>();
  // With no copy to point at, the list is empty and the reference ends up null.
  const auto copies = to ? to->getAll<T>() : std::vector<T*>{};
  for (size_t i = 0; i < originals.size(); ++i)
    if (originals[i] == original) {
      // If the original was the second T on its object, this takes copies[1], which relies on the
      // copy holding its components in the same order.
      r = i < copies.size() ? copies[i] : nullptr;
      return;
    }
  // Reached when getAll did not list the original, since it skips components marked removed.
  r = nullptr;
}

}  // namespace engine

/*
 * Converts between Values and engine types: object references, float vectors, rotations and
 * colours. The decoders report bad input through ctx.fail and write their output after the input
 * has passed, so a failed decode leaves the target as it was. The rotation and colour decoders
 * build on decodeFloats, which takes an array or an object with x, y, z, w members.
 */
#include "engine/core/codec.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"

namespace engine {

Object* CopyContext::map(Object* original) const {
  // A pointer to an object inside the copied set is redirected to its copy; one that leads outside
  // it keeps pointing at the original.
  if (!original || !remap) return original;
  auto it = remap->find(original);
  return it == remap->end() ? original : it->second;
}

Value encodeObjectReference(const Object* target) {
  if (!target || target->isRemoved()) return nullptr;
  // A template is written as the name of its root, so a reference to a template's child also
  // encodes as the root.
  if (target->isTemplate()) {
    Value v = Value::object();
    v.set("template", const_cast<Object*>(target)->root()->name());
    return v;
  }
  return static_cast<int64_t>(target->serial());
}

bool decodeObjectReference(ObjectRef& out, const Value& v, DecodeContext& ctx) {
  if (v.isNull()) {
    out = nullptr;
    return true;
  }
  std::string error;
  // A check-only pass leaves out alone, and without a checkReference callback it accepts the
  // value.
  if (ctx.checkOnly) {
    if (ctx.checkReference && !ctx.checkReference(v, error)) return ctx.fail(error);
    return true;
  }
  if (!ctx.resolveObject) return ctx.fail("object references cannot be written here");
  Object* o = ctx.resolveObject(v, error);
  if (!o) return ctx.fail(error.empty() ? "unresolved object reference" : error);
  out = o;
  return true;
}

bool decodeFloats(float* out, size_t count, const Value& in, DecodeContext& ctx) {
  static const char* names[] = {"x", "y", "z", "w"};
  // Numbers gather here first, so out stays untouched if a later element is bad. count must not
  // exceed 4, the size of tmp and names.
  float tmp[4] = {0, 0, 0, 0};
  if (in.isArray()) {
    if (in.size() != count)
      return ctx.fail("expected " + std::to_string(count) + " numbers, got " + std::to_string(in.size()));
    for (size_t i = 0; i < count; ++i) {
      if (!in[i].isNumber()) return ctx.fail("expected numbers, got " + in[i].kindName());
      tmp[i] = static_cast<float>(in[i].asDouble());
    }
  } else if (in.isObject()) {
    for (size_t i = 0; i < count; ++i) {
      const Value* m = in.find(names[i]);
      if (!m || !m->isNumber()) return ctx.fail(std::string("missing number '") + names[i] + "'");
      tmp[i] = static_cast<float>(m->asDouble());
    }
  } else {
    return ctx.fail("expected an array of " + std::to_string(count) + " numbers, got " + in.kindName());
  }
  for (size_t i = 0; i < count; ++i) out[i] = tmp[i];
  return true;
}

bool Codec<Quat>::decode(Quat& q, const Value& in, DecodeContext& ctx) {
  // Three array elements mean Euler degrees. An object always takes the four-component path, so it
  // needs a w member.
  if (in.isArray() && in.size() == 3) {
    Vec3 e;
    if (!decodeFloats(&e.x, 3, in, ctx)) return false;
    q = fromEuler(e);
    return true;
  }
  float f[4];
  if (!decodeFloats(f, 4, in, ctx)) return ctx.fail("expected Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
  // The constructor takes w first, while the data has it last.
  Quat r(f[3], f[0], f[1], f[2]);
  const float len = glm::length(r);
  // The division below would blow up on a length near zero. Other lengths are normalised: [0, 0,
  // 0, 2] becomes [0, 0, 0, 1].
  if (len < 1e-6f) return ctx.fail("a rotation quaternion must not be zero");
  q = r / len;
  return true;
}

bool Codec<Color>::decode(Color& c, const Value& in, DecodeContext& ctx) {
  if (in.isString()) {
    const std::string& s = in.asString();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return ctx.fail("expected a colour like \"#ff8800\"");
    unsigned parts[4] = {0, 0, 0, 255};
    // i sits just before each digit pair, so i / 2 is the channel: "#ff8800" gives i = 0, 2, 4 and
    // parts 255, 136, 0, while alpha keeps its default of 255.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
      unsigned v = 0;
      for (size_t k = 1; k <= 2; ++k) {
        const char ch = s[i + k];
        v <<= 4;
        if (ch >= '0' && ch <= '9') v |= static_cast<unsigned>(ch - '0');
        else if (ch >= 'a' && ch <= 'f') v |= static_cast<unsigned>(ch - 'a' + 10);
        else if (ch >= 'A' && ch <= 'F') v |= static_cast<unsigned>(ch - 'A' + 10);
        else return ctx.fail("bad hex digit in colour \"" + s + "\"");
      }
      parts[i / 2] = v;
    }
    c = {parts[0] / 255.0f, parts[1] / 255.0f, parts[2] / 255.0f, parts[3] / 255.0f};
    return true;
  }
  if (in.isArray() && in.size() == 3) {
    float f[3];
    if (!decodeFloats(f, 3, in, ctx)) return false;
    c = {f[0], f[1], f[2], 1};
    return true;
  }
  float f[4];
  if (!decodeFloats(f, 4, in, ctx)) return ctx.fail("expected a colour [r, g, b(, a)] or \"#rrggbb\"");
  c = {f[0], f[1], f[2], f[3]};
  return true;
}

}  // namespace engine

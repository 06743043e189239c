#pragma once
// The component registry: each type registers its fields, bindable operations and class-wide
// values once, and that one list serves scene loading, template copies, interface bindings,
// remote calls and the headless dump.
//
//   static void describe(engine::Fields<Character>& f) {
//     f.field("damage", &Character::damage).field("lives", &Character::lives);
//     f.op("die", &Character::die);                        // bindable here only
//     f.remoteOp("SetLocalState", &Character::setLocal);   // also callable over the network
//     f.classValue("selectionMode", &CharacterManager::selectionMode);  // an engine::ClassWide
//   }
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/class_wide.h"
#include "engine/core/codec.h"
#include "engine/core/component.h"

namespace engine {

struct FieldDesc {
  std::string name;
  std::function<Value(const void* self)> encode;
  std::function<bool(void* self, const Value&, DecodeContext&)> decode;
  std::function<void(void* dst, const void* src, const CopyContext&)> copy;
};

// The types a remote operation may take: what the network carries, one to one.
enum class RemoteArg : uint8_t { Bool, Int, Float, String, Vector3, Rotation, IntList };

template <class T>
struct RemoteArgOf;
template <>
struct RemoteArgOf<bool> : std::integral_constant<RemoteArg, RemoteArg::Bool> {};
template <>
struct RemoteArgOf<int32_t> : std::integral_constant<RemoteArg, RemoteArg::Int> {};
template <>
struct RemoteArgOf<float> : std::integral_constant<RemoteArg, RemoteArg::Float> {};
template <>
struct RemoteArgOf<std::string> : std::integral_constant<RemoteArg, RemoteArg::String> {};
template <>
struct RemoteArgOf<Vec3> : std::integral_constant<RemoteArg, RemoteArg::Vector3> {};
template <>
struct RemoteArgOf<Quat> : std::integral_constant<RemoteArg, RemoteArg::Rotation> {};
template <>
struct RemoteArgOf<std::vector<int32_t>> : std::integral_constant<RemoteArg, RemoteArg::IntList> {};

template <class T>
concept RemoteArgument = requires { RemoteArgOf<T>::value; };

struct OpDesc {
  std::string name;
  size_t arity = 0;
  // Declared with remoteOp: other devices may call it, with exactly these argument types.
  bool remote = false;
  std::vector<RemoteArg> remoteArgs;
  // Converts the arguments and calls; false with `error` set when they do not fit.
  std::function<bool(Component&, const std::vector<Value>& args, std::string& error)> invoke;
  // Checks arguments written in data ahead of any call: at most `arity` of them, each of its
  // parameter's type. Fewer are fine, since a widget appends its own value when it calls.
  std::function<bool(const std::vector<Value>& leading, std::string& error)> checkLeading;
};

struct ClassValueDesc {
  std::string name;  // "Class.field"
  std::function<Value()> encode;
  std::function<bool(const Value&, DecodeContext&)> decode;
};

struct ComponentType {
  std::string name;
  std::type_index cppType = typeid(void);
  std::function<std::unique_ptr<Component>()> make;
  void* (*self)(Component*) = nullptr;
  const void* (*constSelf)(const Component*) = nullptr;
  std::vector<FieldDesc> fields;
  std::vector<OpDesc> ops;
  std::vector<ClassValueDesc> classValues;

  const FieldDesc* field(std::string_view n) const;
  const OpDesc* op(std::string_view n) const;
};

template <class T>
class Fields {
 public:
  Fields(std::string typeName, std::vector<FieldDesc>& fields, std::vector<OpDesc>* ops,
         std::vector<ClassValueDesc>* classValues)
      : typeName_(std::move(typeName)), fields_(fields), ops_(ops), classValues_(classValues) {}

  template <class M>
  Fields& field(std::string name, M T::*member) {
    FieldDesc d;
    d.name = std::move(name);
    d.encode = [member](const void* self) { return Codec<M>::encode(static_cast<const T*>(self)->*member); };
    d.decode = [member](void* self, const Value& v, DecodeContext& ctx) {
      return Codec<M>::decode(static_cast<T*>(self)->*member, v, ctx);
    };
    d.copy = [member](void* dst, const void* src, const CopyContext& ctx) {
      M& target = static_cast<T*>(dst)->*member;
      target = static_cast<const T*>(src)->*member;
      Codec<M>::remap(target, ctx);
    };
    fields_.push_back(std::move(d));
    return *this;
  }

  template <class R, class... A>
  Fields& op(std::string name, R (T::*fn)(A...)) {
    static_assert(std::is_base_of_v<Component, T>, "operations belong to components");
    OpDesc d;
    d.name = std::move(name);
    d.arity = sizeof...(A);
    d.invoke = [fn](Component& c, const std::vector<Value>& args, std::string& error) {
      return invokeWith<R, A...>(static_cast<T&>(c), fn, args, error, std::index_sequence_for<A...>{});
    };
    d.checkLeading = [](const std::vector<Value>& args, std::string& error) {
      return checkLeadingWith<A...>(args, error, std::index_sequence_for<A...>{});
    };
    ops_->push_back(std::move(d));
    return *this;
  }

  // An operation that other devices may call. Its arguments are limited to what the network
  // carries, so that a received call is checked against the declared types before it runs.
  template <class R, class... A>
  Fields& remoteOp(std::string name, R (T::*fn)(A...)) {
    static_assert((RemoteArgument<std::decay_t<A>> && ...),
                  "a remote operation takes bool, int32_t, float, std::string, Vec3, Quat or std::vector<int32_t>");
    op(std::move(name), fn);
    ops_->back().remote = true;
    ops_->back().remoteArgs = {RemoteArgOf<std::decay_t<A>>::value...};
    return *this;
  }

  // A class-wide value: the running engine's copy is read and written.
  template <class V>
  Fields& classValue(std::string name, ClassWide<V>* value) {
    ClassValueDesc d;
    d.name = typeName_ + "." + name;
    d.encode = [value] { return Codec<V>::encode(value->value()); };
    d.decode = [value](const Value& v, DecodeContext& ctx) { return Codec<V>::decode(value->value(), v, ctx); };
    classValues_->push_back(std::move(d));
    return *this;
  }

 private:
  template <class R, class... A, size_t... I>
  static bool invokeWith(T& self, R (T::*fn)(A...), const std::vector<Value>& args, std::string& error,
                         std::index_sequence<I...>) {
    if (args.size() != sizeof...(A)) {
      error = "expects " + std::to_string(sizeof...(A)) + " argument(s), got " + std::to_string(args.size());
      return false;
    }
    DecodeContext ctx;
    std::tuple<std::decay_t<A>...> converted;
    bool ok = true;
    ((ok = ok && Codec<std::decay_t<A>>::decode(std::get<I>(converted), args[I], ctx)), ...);
    if (!ok) {
      error = ctx.error;
      return false;
    }
    (self.*fn)(std::get<I>(converted)...);
    return true;
  }

  template <class... A, size_t... I>
  static bool checkLeadingWith(const std::vector<Value>& args, std::string& error, std::index_sequence<I...>) {
    if (args.size() > sizeof...(A)) {
      error = "takes " + std::to_string(sizeof...(A)) + " argument(s), " + std::to_string(args.size()) + " given";
      return false;
    }
    DecodeContext ctx;
    ctx.checkOnly = true;
    size_t failed = 0;  // 1-based
    [[maybe_unused]] auto checkOne = [&]<size_t K>(std::integral_constant<size_t, K>) {
      using P = std::tuple_element_t<K, std::tuple<std::decay_t<A>...>>;
      if (failed || K >= args.size()) return;
      P scratch{};
      if (!Codec<P>::decode(scratch, args[K], ctx)) failed = K + 1;
    };
    (checkOne(std::integral_constant<size_t, I>{}), ...);
    if (failed) error = "argument " + std::to_string(failed) + ": " + ctx.error;
    return failed == 0;
  }

  std::string typeName_;
  std::vector<FieldDesc>& fields_;
  std::vector<OpDesc>* ops_;
  std::vector<ClassValueDesc>* classValues_;
};

class ComponentRegistry {
 public:
  template <class T>
  ComponentType& add(std::string name);

  const ComponentType* find(std::string_view name) const;
  const ComponentType* find(std::type_index type) const;
  const std::vector<std::unique_ptr<ComponentType>>& types() const { return types_; }

  // A new, unattached component of a registered type.
  std::unique_ptr<Component> make(const ComponentType& type) const;
  // Every registered field of a component, by name.
  Value encodeFields(const Component& component) const;

 private:
  std::vector<std::unique_ptr<ComponentType>> types_;
  std::unordered_map<std::string, ComponentType*> byName_;
  std::unordered_map<std::type_index, ComponentType*> byType_;
};

// The process-wide registry; every component type is added to it once at start-up.
ComponentRegistry& registry();

template <class T>
concept Describable = requires(Fields<T>& f) { T::describe(f); };

template <class T>
ComponentType& ComponentRegistry::add(std::string name) {
  static_assert(std::is_base_of_v<Component, T>);
  if (auto it = byType_.find(typeid(T)); it != byType_.end()) return *it->second;
  auto type = std::make_unique<ComponentType>();
  type->name = std::move(name);
  type->cppType = typeid(T);
  type->make = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  type->self = [](Component* c) -> void* { return static_cast<T*>(c); };
  type->constSelf = [](const Component* c) -> const void* { return static_cast<const T*>(c); };
  if constexpr (Describable<T>) {
    Fields<T> f(type->name, type->fields, &type->ops, &type->classValues);
    T::describe(f);
  }
  ComponentType& ref = *type;
  byName_[ref.name] = &ref;
  byType_.emplace(typeid(T), &ref);
  types_.push_back(std::move(type));
  return ref;
}

// Records (plain structs with a static describe) are encoded as objects of their fields.
template <class T>
  requires Describable<T> && (!std::is_base_of_v<Component, T>)
struct Codec<T> {
  static const std::vector<FieldDesc>& fields() {
    static const std::vector<FieldDesc> list = [] {
      std::vector<FieldDesc> out;
      Fields<T> f("", out, nullptr, nullptr);
      T::describe(f);
      return out;
    }();
    return list;
  }
  static Value encode(const T& v) {
    Value out = Value::object();
    for (const auto& f : fields()) out.set(f.name, f.encode(&v));
    return out;
  }
  static bool decode(T& v, const Value& in, DecodeContext& ctx) {
    if (!in.isObject()) return ctx.fail("expected an object, got " + in.kindName());
    for (size_t i = 0; i < in.keys().size(); ++i) {
      const FieldDesc* found = nullptr;
      for (const auto& f : fields())
        if (f.name == in.keys()[i]) found = &f;
      if (!found) return ctx.fail("unknown field '" + in.keys()[i] + "'");
      if (!found->decode(&v, in.member(i), ctx)) return ctx.prefix(in.keys()[i]);
    }
    // A record may check its fields together once they are all read.
    if constexpr (requires { T::check(v, ctx); }) return T::check(v, ctx);
    return true;
  }
  static void remap(T& v, const CopyContext& ctx) {
    T copy = v;
    for (const auto& f : fields()) f.copy(&v, &copy, ctx);
  }
};

}  // namespace engine

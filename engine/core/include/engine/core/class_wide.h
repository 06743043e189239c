#pragma once
// A class-wide (static) value of a game component that lives in the running engine rather than in
// the process, so that two games in one process each have their own. Declared like a plain static,
//   static inline engine::ClassWide<int> gold{0};
// it reads and writes the active engine's copy, made from the declared initial value on first use
// in that engine. The copy lives in the engine, not in a scene: it survives scene loads.
#include <atomic>
#include <compare>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// The class-wide values of one engine, by the slot each declaration takes at start-up.
class ClassWideStore {
 public:
  template <class T>
  T& get(size_t slot, const T& initial) {
    if (slot >= values_.size()) values_.resize(slot + 1);
    std::unique_ptr<Holder>& held = values_[slot];
    if (!held) held = std::make_unique<Value<T>>(initial);
    return static_cast<Value<T>&>(*held).value;
  }

  static size_t takeSlot() {
    static std::atomic<size_t> next{0};
    return next++;
  }

 private:
  struct Holder {
    virtual ~Holder() = default;
  };
  template <class T>
  struct Value final : Holder {
    explicit Value(const T& v) : value(v) {}
    T value;
  };
  std::vector<std::unique_ptr<Holder>> values_;
};

// The store of the engine running the calling code.
ClassWideStore& activeClassWideStore();

template <class T>
class ClassWide {
 public:
  ClassWide(T initial) : initial_(std::move(initial)), slot_(ClassWideStore::takeSlot()) {}  // NOLINT
  ClassWide(const ClassWide&) = delete;

  // The running engine's copy.
  T& value() const { return activeClassWideStore().get<T>(slot_, initial_); }
  operator const T&() const { return value(); }  // NOLINT: reads as the plain static did
  explicit operator bool() const
    requires(!std::is_arithmetic_v<T> && std::is_constructible_v<bool, const T&>)
  {
    return static_cast<bool>(value());
  }

  template <class U>
    requires std::is_assignable_v<T&, U&&>
  ClassWide& operator=(U&& v) {
    value() = std::forward<U>(v);
    return *this;
  }
  ClassWide& operator=(const ClassWide& other) {
    value() = other.value();
    return *this;
  }
  template <class U>
  ClassWide& operator+=(const U& v) {
    value() += v;
    return *this;
  }
  template <class U>
  ClassWide& operator-=(const U& v) {
    value() -= v;
    return *this;
  }
  ClassWide& operator++() {
    ++value();
    return *this;
  }
  ClassWide& operator--() {
    --value();
    return *this;
  }
  T operator++(int) { return value()++; }
  T operator--(int) { return value()--; }

  // For handles: `target->name()`, `*target`, `target.get()` as on a plain ObjectRef.
  T& operator->() const { return value(); }
  decltype(auto) operator*() const { return *value(); }
  decltype(auto) get() const
    requires requires(T& t) { t.get(); }
  {
    return value().get();
  }

  template <class U>
  friend bool operator==(const ClassWide& a, const U& b) {
    return a.value() == b;
  }
  template <class U>
  friend auto operator<=>(const ClassWide& a, const U& b) {
    return a.value() <=> b;
  }

 private:
  T initial_;
  size_t slot_;
};

}  // namespace engine

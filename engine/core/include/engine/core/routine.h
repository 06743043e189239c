#pragma once
// Suspended routines: coroutines that wait in game seconds, for one frame, or for the frame's end.
//
//   Routine Unit::die() { pay(); co_await WaitSeconds{0.5f}; ... }
//   startRoutine(die());   // runs up to the first wait now, then once per frame at most
#include <coroutine>
#include <cstdint>

namespace engine {

class Component;
class World;

enum class WaitKind { Seconds, NextFrame, EndOfFrame };

class Routine {
 public:
  struct promise_type {
    Component* owner = nullptr;
    uint64_t ownerSerial = 0;
    bool adopted = false;
    bool waiting = false;  // registered with the world's scheduler

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&&) = delete;
  Routine(const Routine&) = delete;
  // A routine that was never started by a component is cancelled here.
  ~Routine();

  bool done() const { return !handle_ || handle_.done(); }

 private:
  friend class Component;
  explicit Routine(Handle h) : handle_(h) {}
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }
  Handle handle_;
};

namespace detail {
void scheduleWait(Routine::Handle h, WaitKind kind, double seconds);
}

struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::scheduleWait(h, WaitKind::Seconds, seconds); }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::scheduleWait(h, WaitKind::NextFrame, 0); }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::scheduleWait(h, WaitKind::EndOfFrame, 0); }
  void await_resume() const noexcept {}
};

}  // namespace engine

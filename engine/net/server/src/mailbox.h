#pragma once
// What other threads post to one worker, in the order posted, with a descriptor that becomes
// readable when something waits, so that the worker sleeps in poll() beside its socket.
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace engine::net {

template <class Item>
class Mailbox {
 public:
  Mailbox() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~Mailbox() {
    if (fd_ >= 0) close(fd_);
  }
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

  int fd() const { return fd_; }

  void post(Item item) {
    bool wasEmpty = false;
    {
      std::lock_guard lock(mutex_);
      wasEmpty = items_.empty();
      items_.push_back(std::move(item));
    }
    // Only the first item wakes the worker: it takes everything that waits at once.
    if (wasEmpty) wake();
  }

  // Moves every waiting item into `out` (empty on entry).
  void takeAll(std::vector<Item>& out) {
    uint64_t count = 0;
    if (read(fd_, &count, sizeof count) < 0) count = 0;  // nothing was signalled
    std::lock_guard lock(mutex_);
    std::swap(items_, out);
  }

  void wake() {
    const uint64_t one = 1;
    if (write(fd_, &one, sizeof one) < 0) return;  // the counter is far from full: never
  }

 private:
  int fd_;
  std::mutex mutex_;
  std::vector<Item> items_;
};

}  // namespace engine::net

/*
 * Wraps an epoll set in which each socket carries its client's index, so a wait yields indices
 * directly.
 */
#include "socket_waiter.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cmath>
#include <stdexcept>

#include "timing.h"

namespace battlements::bench {

namespace {
constexpr int kMaxEventsPerWait = 256;
}

SocketWaiter::SocketWaiter() : epoll_(epoll_create1(EPOLL_CLOEXEC)) {
  if (epoll_ < 0) throw std::runtime_error("epoll_create1 failed");
}

SocketWaiter::~SocketWaiter() { close(epoll_); }

void SocketWaiter::add(int descriptor, size_t client) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = client;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, descriptor, &event) != 0) throw std::runtime_error("epoll_ctl failed");
}

void SocketWaiter::wait(double untilSeconds, std::vector<size_t>& ready) {
  ready.clear();
  // A time already past gives 0, which polls without blocking.
  const double left = std::max(0.0, untilSeconds - nowSeconds());
  // 2.25 s becomes 2 s and 250,000,000 ns.
  timespec timeout{static_cast<time_t>(left), static_cast<long>(std::fmod(left, 1.0) * 1e9)};
  epoll_event events[kMaxEventsPerWait];
  // On failure n is -1 and `ready` stays empty. Sockets beyond the 256 reported remain readable
  // and come up in a later wait.
  const int n = epoll_pwait2(epoll_, events, kMaxEventsPerWait, &timeout, nullptr);
  for (int i = 0; i < n; ++i) ready.push_back(events[i].data.u64);
}

}  // namespace battlements::bench

#pragma once
// One load thread's wait for any of its clients' sockets or the next moment one must send. A
// client is looked at when its traffic arrives, so the latency measured is the network's and
// the server's, not the time the thread takes to come round to it.
#include <cstddef>
#include <vector>

namespace battlements::bench {

class SocketWaiter {
 public:
  SocketWaiter();
  ~SocketWaiter();
  SocketWaiter(const SocketWaiter&) = delete;
  SocketWaiter& operator=(const SocketWaiter&) = delete;

  // Watches `descriptor` for reading; `client` is what wait() reports for it. A descriptor
  // leaves the set by itself when it is closed.
  void add(int descriptor, size_t client);
  // Waits until some socket is readable or `untilSeconds` (on nowSeconds()'s clock) comes;
  // `ready` is then the clients with something to read.
  void wait(double untilSeconds, std::vector<size_t>& ready);

 private:
  int epoll_;
};

}  // namespace battlements::bench

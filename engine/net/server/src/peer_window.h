#pragma once
// ENet walks every peer slot of a host on each service and flush, in use or not. A worker's
// host has slots for all of the server's clients, since the system may hand any number of them
// to one worker, yet usually holds a share of them: ENet is shown only the slots up to the
// highest in use and a margin. Each connect widens the window by a slot before ENet looks for a
// free one, so a free slot is always inside it; the sweeps narrow it again.
#include <enet/enet.h>

#include <algorithm>
#include <cstddef>

namespace engine::net {

class PeerWindow {
 public:
  explicit PeerWindow(ENetHost* host) : host_(host), capacity_(host->peerCount) { narrow(); }
  PeerWindow(const PeerWindow&) = delete;
  PeerWindow& operator=(const PeerWindow&) = delete;

  size_t capacity() const { return capacity_; }
  // ENet resets every slot it is shown when the host is destroyed: all of them, then.
  void showAll() { host_->peerCount = capacity_; }

  // A connect is about to be handled: it may take a slot.
  void widenForConnect() {
    if (host_->peerCount < capacity_) ++host_->peerCount;
  }

  // Only between ENet's calls: past the highest slot in use, a margin stays shown.
  void narrow() {
    size_t used = host_->peerCount;
    while (used > 0 && host_->peers[used - 1].state == ENET_PEER_STATE_DISCONNECTED) --used;
    host_->peerCount = std::min(capacity_, used + kMargin);
  }

 private:
  static constexpr size_t kMargin = 16;
  ENetHost* host_;
  const size_t capacity_;
};

}  // namespace engine::net

/*
 * Flattens a server snapshot into an ordered list of text fields, totals first and the finer
 * counters after them. The process's memory is not part of the snapshot and is read from the
 * system on each call.
 */
#include "stats_event.h"

#include <unistd.h>

#include <fstream>

namespace battlements::server {
namespace {

// Resident memory of this process [KiB], 0 where it cannot be read.
uint64_t residentKiB() {
  std::ifstream statm("/proc/self/statm");
  uint64_t totalPages = 0, residentPages = 0;
  // The total is read only to reach the resident count behind it. A missing file fails the same
  // test.
  if (!(statm >> totalPages >> residentPages)) return 0;
  // Multiplies before dividing to stay exact: 1000 pages of 4096 bytes give 4000 KiB.
  return residentPages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

}  // namespace

LogFields statsEvent(const engine::net::ServerSnapshot& server) {
  const engine::net::ServerStats& s = server.stats;
  const auto n = [](uint64_t v) { return std::to_string(v); };
  // Sums the five counters that also appear singly below, so a new reason for refusal belongs in
  // both places.
  const uint64_t refused =
      s.refusedVersion + s.refusedFull + s.refusedHandshake + s.refusedPerAddress + s.refusedConnects;
  return {{"event", "stats"},
          {"rooms", n(server.rooms)},
          {"players", n(server.players)},
          {"clients", n(server.clients)},
          {"messages", n(s.messagesHandled)},
          {"refused", n(refused)},
          {"dropped", n(s.droppedTotal())},
          {"rss_kb", n(residentKiB())},
          {"connections", n(s.connections)},
          {"rooms_created", n(s.roomsCreated)},
          {"refused_version", n(s.refusedVersion)},
          {"refused_full", n(s.refusedFull)},
          {"refused_handshake", n(s.refusedHandshake)},
          {"refused_per_address", n(s.refusedPerAddress)},
          {"refused_connects", n(s.refusedConnects)},
          {"closed_idle", n(s.closedIdle)},
          {"closed_over_rate", n(s.closedOverRate)},
          {"closed_too_slow", n(s.closedTooSlow)},
          {"half_open_expired", n(s.expiredHalfOpen)}};
}

}  // namespace battlements::server

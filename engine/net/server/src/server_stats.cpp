/*
 * Merges the server's counters and renders them as one line of text. The snapshot's += hands its
 * counters to the one for ServerStats and adds the room, player and client counts itself. The
 * dropped array is indexed by the numeric value of DropReason, which lets summary() turn a slot
 * back into a reason and name it through describe().
 */
#include "engine/net/server/server_stats.h"

#include <numeric>
#include <utility>

namespace engine::net {

// The views point at string literals, so they never dangle. A value outside the listed reasons
// falls past the switch to "unknown".
std::string_view describe(DropReason reason) {
  switch (reason) {
    case DropReason::Malformed: return "malformed";
    case DropReason::TooLarge: return "too large";
    case DropReason::RateLimited: return "over the rate";
    case DropReason::NotInRoom: return "not in a room";
    case DropReason::NotOwner: return "not the owner";
    case DropReason::NotMaster: return "not the master client";
    case DropReason::UnknownObject: return "unknown object";
    case DropReason::InvalidRequest: return "invalid request";
    case DropReason::UnexpectedMessage: return "unexpected message";
    case DropReason::OverCap: return "over a cap";
    case DropReason::UndeclaredTemplate: return "template not networked";
  }
  return "unknown";
}

uint64_t ServerStats::droppedTotal() const {
  // The sum takes the type of its starting value; a plain 0 would add up in int.
  return std::accumulate(dropped.begin(), dropped.end(), uint64_t{0});
}

ServerStats& ServerStats::operator+=(const ServerStats& o) {
  // The list's type is deduced from the first pair, and the other braces convert to it. A counter
  // missing from this list is silently lost in a merge.
  for (auto [mine, theirs] : {std::pair{&connections, o.connections}, {&refusedVersion, o.refusedVersion},
                              {&refusedFull, o.refusedFull}, {&refusedHandshake, o.refusedHandshake},
                              {&refusedPerAddress, o.refusedPerAddress}, {&closedIdle, o.closedIdle},
                              {&closedOverRate, o.closedOverRate}, {&closedTooSlow, o.closedTooSlow},
                              {&supersededStates, o.supersededStates}, {&refusedConnects, o.refusedConnects},
                              {&expiredHalfOpen, o.expiredHalfOpen}, {&roomsCreated, o.roomsCreated},
                              {&messagesHandled, o.messagesHandled}})
    *mine += theirs;
  for (size_t i = 0; i < kDropReasonCount; ++i) dropped[i] += o.dropped[i];
  return *this;
}

ServerSnapshot& ServerSnapshot::operator+=(const ServerSnapshot& o) {
  stats += o.stats;
  rooms += o.rooms;
  players += o.players;
  clients += o.clients;
  return *this;
}

std::string ServerStats::summary() const {
  std::string s = "connections " + std::to_string(connections) + ", refused " +
                  std::to_string(refusedVersion + refusedFull + refusedHandshake + refusedPerAddress) +
                  ", closed " + std::to_string(closedIdle + closedOverRate + closedTooSlow) +
                  ", rooms created " + std::to_string(roomsCreated) + ", messages " +
                  std::to_string(messagesHandled) + ", dropped " + std::to_string(droppedTotal());
  std::string details;
  for (size_t i = 0; i < kDropReasonCount; ++i) {
    // Reasons without drops are skipped: two malformed messages and nothing else give "dropped 2
    // (malformed 2)".
    if (dropped[i] == 0) continue;
    if (!details.empty()) details += ", ";
    details += std::string(describe(static_cast<DropReason>(i))) + " " + std::to_string(dropped[i]);
  }
  if (!details.empty()) s += " (" + details + ")";
  // Shown only when above zero, and kept out of the grouped figures: refusedConnects is not in the
  // "refused" sum.
  const std::pair<const char*, uint64_t> transport[] = {{"superseded states", supersededStates},
                                                         {"connects over the rate", refusedConnects},
                                                         {"half-open expired", expiredHalfOpen}};
  for (const auto& [name, count] : transport)
    if (count > 0) s += ", " + std::string(name) + " " + std::to_string(count);
  return s;
}

}  // namespace engine::net

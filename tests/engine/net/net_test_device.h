#pragma once
// One device of a networking test: a NetClient, the events it delivered, and the matchmaking
// flow of the online menu (join a random room on connection, create one when none is free).
#include <string>
#include <vector>

#include "engine/net/net_client.h"

namespace engine::net::testing {

class TestDevice {
 public:
  TestDevice(TransportFactory factory, const std::string& nickname) : client(std::move(factory)) {
    client.setNickname(nickname);
    client.setSendRate(0);  // every update sends what is queued
    client.setAutomaticallySyncScene(true);
  }

  // Connects and finds a room as the online menu does, driven by the client's callbacks.
  void matchmake(std::string_view gameVersion = "1") {
    if (!matchmaking_) {
      client.subscribe([this](const NetEvent& e) {
        if (std::holds_alternative<events::ConnectedToMaster>(e)) client.joinRandomRoom();
        if (std::holds_alternative<events::RandomJoinFailed>(e)) client.createRoom();
      });
      matchmaking_ = true;
    }
    client.connect(gameVersion);
  }

  // Takes in and delivers everything that has arrived.
  void pump(double now = 0) {
    client.update(now);
    while (std::optional<NetEvent> e = client.pollEvent()) events.push_back(std::move(*e));
  }

  template <class T>
  std::vector<T> all() const {
    std::vector<T> out;
    for (const NetEvent& e : events)
      if (const T* t = std::get_if<T>(&e)) out.push_back(*t);
    return out;
  }
  template <class T>
  size_t count() const {
    return all<T>().size();
  }

  NetClient client;
  std::vector<NetEvent> events;

 private:
  bool matchmaking_ = false;
};

}  // namespace engine::net::testing

#pragma once
// The web addresses the menus open and the default share message, read once from
// assets/config/menus.json so that they change without a new build.
#include <string>

namespace game {

struct MenuLinks {
  std::string storePage;    // the game's page on the app store
  std::string makerPage;    // the maker's page on the app store
  std::string privacyPage;
  std::string shareSubject;
  std::string shareBody;

  // Read on first use. A missing or malformed file, or a missing entry, is logged and leaves the
  // entry empty; an empty address opens nothing.
  static const MenuLinks& get();
};

// Opens an http or https address in the device's browser or store application. Anything else
// (empty, another scheme, spaces or control characters) is refused with a logged error.
void openWebPage(const std::string& address);

}  // namespace game

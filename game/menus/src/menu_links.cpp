/*
 * Reads the menus' web addresses and share text from a JSON file, and opens pages after checking
 * the address. The file is read on the first MenuLinks::get() and kept for the rest of the run.
 * Problems are logged and leave empty strings, so callers need no error handling: openWebPage()
 * refuses an empty address.
 */
#include "game/menus/menu_links.h"

#include <algorithm>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/data/json.h"
#include "game/menus/device.h"

namespace game {
namespace {

constexpr const char* kFile = "config/menus.json";

std::string entry(const engine::Value& config, const char* name) {
  const engine::Value* v = config.find(name);
  if (v && v->isString()) return v->asString();
  engine::log::error(std::string(kFile) + ": needs a string \"" + name + "\"");
  return {};
}

MenuLinks load() {
  const auto path = engine::Assets::find(kFile);
  if (!path) {
    engine::log::error(std::string("no ") + kFile + ": the menus open no pages and share an empty text");
    return {};
  }
  engine::Value config;
  std::string error;
  if (!engine::readJsonFile(path->string(), config, error)) {
    engine::log::error(error);
    return {};
  }
  if (!config.isObject()) {
    engine::log::error(std::string(kFile) + ": expected an object");
    return {};
  }
  // Filled by position: the order must match the members of MenuLinks, and as all are strings the
  // compiler would not notice a swap.
  return {entry(config, "storePage"), entry(config, "makerPage"), entry(config, "privacyPage"),
          entry(config, "shareSubject"), entry(config, "shareBody")};
}

bool startsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// A plain web address: http(s), something after the scheme, and no spaces or control characters
// that a browser or launcher could read as more than one argument.
bool isWebAddress(const std::string& address) {
  const bool https = startsWith(address, "https://");
  if (!https && !startsWith(address, "http://")) return false;
  if (address.size() <= (https ? 8u : 7u)) return false;
  return std::none_of(address.begin(), address.end(),
                      [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

}  // namespace

const MenuLinks& MenuLinks::get() {
  // Initialised once, so a failed load is not tried again either.
  static const MenuLinks links = load();
  return links;
}

void openWebPage(const std::string& address) {
  if (!isWebAddress(address)) {
    engine::log::error("not opening \"" + address + "\": not an http or https address");
    return;
  }
  Device::current().openUrl(address);
}

}  // namespace game

/*
 * Remembers what the game asks of the device and passes it on when a window has installed its
 * services. All requests share one state object, and each setter stores its value before
 * forwarding it, so the getters answer the same with or without a window. Addresses are checked
 * before they are stored or opened.
 */
#include "engine/platform/platform.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"

namespace engine {
namespace {

struct State {
  PlatformServices* services = nullptr;
  std::string url;
  std::string clipboard;
  std::string cursor = "arrow";
  bool keepAwake = false;
  bool quit = false;
};

// Built on first call, so it is ready even for code that runs during static initialisation.
State& state() {
  static State s;
  return s;
}

// Only `s` is lowered, so `prefix` must be given in lower case. The size test comes first because
// std::equal reads prefix.size() characters from `s`.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char p, char c) {
           return std::tolower(static_cast<unsigned char>(c)) == p;
         });
}

}  // namespace

bool isOpenableUrl(std::string_view url) {
  const bool web = startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
  const bool mail = startsWithNoCase(url, "mailto:");
  if (!web && !mail) return false;
  const size_t rest = web ? url.find("//") + 2 : 7;
  if (rest >= url.size()) return false;
  // Spaces and control characters have no place in an address; refusing them keeps a pasted
  // line of text from reaching the opener.
  return std::none_of(url.begin(), url.end(), [](char c) {
    // Without the cast, bytes of UTF-8 letters could be negative where char is signed and would be
    // refused as control characters.
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

bool Platform::openUrl(std::string_view url) {
  if (!isOpenableUrl(url)) {
    log::warning("not opening '" + std::string(url) + "': only http, https and mailto addresses are opened");
    return false;
  }
  State& s = state();
  s.url = url;
  if (s.services)
    s.services->openUrl(s.url);
  else
    log::info("open " + s.url);
  return true;
}

const std::string& Platform::lastOpenedUrl() { return state().url; }

void Platform::quit() { state().quit = true; }
bool Platform::quitRequested() { return state().quit; }

void Platform::setClipboardText(std::string_view text) {
  State& s = state();
  s.clipboard = text;
  if (s.services) s.services->setClipboardText(s.clipboard);
}

const std::string& Platform::clipboardText() { return state().clipboard; }

void Platform::setCursor(std::string_view name) {
  State& s = state();
  s.cursor = name.empty() ? "arrow" : std::string(name);
  if (s.services) s.services->setCursor(s.cursor);
}

const std::string& Platform::cursor() { return state().cursor; }

void Platform::setKeepAwake(bool on) {
  State& s = state();
  s.keepAwake = on;
  if (s.services) s.services->setKeepAwake(on);
}

bool Platform::keepAwake() { return state().keepAwake; }

void Platform::setServices(PlatformServices* services) {
  State& s = state();
  s.services = services;
  if (!services) return;
  // A window that opens later still shows what the game asked for before.
  services->setCursor(s.cursor);
  // Only the cursor and the keep-awake wish are handed over again; an earlier address or clipboard
  // text is not sent to the new services.
  services->setKeepAwake(s.keepAwake);
}

// The services pointer is carried across the wipe, so a window that is open stays connected.
void Platform::reset() {
  PlatformServices* services = state().services;
  state() = {};
  state().services = services;
}

}  // namespace engine

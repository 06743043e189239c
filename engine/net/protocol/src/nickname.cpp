/*
 * Accepts a nickname only if it is well-formed UTF-8 without control characters and within the
 * limit, counted in code points rather than bytes; the walk stops at the first failure, and an
 * empty name passes.
 */
#include "engine/net/protocol/nickname.h"

#include <cstdint>

#include "engine/net/protocol/limits.h"

namespace engine::net {
namespace {

// Decodes one UTF-8 sequence at `s[i]`, advancing `i`; false on a malformed, overlong or
// surrogate sequence.
bool nextCodePoint(std::string_view s, size_t& i, uint32_t& cp) {
  const auto lead = static_cast<uint8_t>(s[i]);
  size_t length = 0;
  uint32_t minimum = 0;
  if (lead < 0x80) {
    cp = lead;
    ++i;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return false;
  }
  // Checked before the loop, so a sequence cut off by the end of the name is never read past it.
  if (i + length > s.size()) return false;
  for (size_t k = 1; k < length; ++k) {
    const auto byte = static_cast<uint8_t>(s[i + k]);
    if ((byte & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (byte & 0x3F);
  }
  // The bytes C0 80 decode to 0, below the two-byte minimum 0x80, so they fail here.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += length;
  return true;
}

bool isControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

bool isValidNickname(std::string_view name) {
  size_t characters = 0;
  for (size_t i = 0; i < name.size();) {
    uint32_t cp = 0;
    if (!nextCodePoint(name, i, cp) || isControl(cp)) return false;
    if (++characters > kMaxNicknameChars) return false;
  }
  return true;
}

}  // namespace engine::net

/*
 * Splits seconds into minutes and whole seconds and joins them as text, dropping fractions.
 */
#include "game/online/battle_duration.h"

#include <cmath>

namespace game {

std::string battleDurationText(float seconds) {
  // NaN, infinity and negative input all give "00:00".
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  const long minutes = static_cast<long>(seconds / 60);
  const float rest = std::fmod(seconds, 60.0f);
  std::string text = minutes < 10 ? "0" : "";
  text += std::to_string(minutes);
  text += rest < 10 ? ":0" : ":";
  text += std::to_string(static_cast<long>(rest));
  return text;
}

}  // namespace game

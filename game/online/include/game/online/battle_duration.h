#pragma once
// The battle's duration as the result panel shows it: minutes (two digits at least) and seconds,
// "01:05" for 65.4 seconds, "100:00" for 6000.
#include <string>

namespace game {

std::string battleDurationText(float seconds);

}  // namespace game

#pragma once
// 16-bit PCM WAV files.
#include <filesystem>
#include <string>

#include "sound.h"

namespace sfx {

// False, with `error` set, when the file cannot be written.
bool writeWav(const std::filesystem::path& file, const Sound& sound, std::string& error);

}  // namespace sfx

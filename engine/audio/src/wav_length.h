#pragma once
// How long a WAV file plays, read from its header, for simulated sound.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Seconds of sound in a WAV file (any sample format); nothing, with `error` saying why, when the
// file is not one or is damaged.
std::optional<double> wavSeconds(const std::filesystem::path& file, std::string& error);

}  // namespace engine

// sfx_synth OUTPUT_DIR: writes every clip of the game as OUTPUT_DIR/<name>.wav, then the list of
// names as OUTPUT_DIR/clips.txt (which the build watches).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "catalogue.h"
#include "wav_file.h"

// The exit code is 2 for a wrong argument count and 1 as soon as a directory or clip fails.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // A directory that already exists is no error here, so repeated runs into the same place work.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "sfx_synth: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  // Names are collected in memory and written after the last clip, so a run that stops at a failed
  // clip leaves the previous list untouched.
  std::string names;
  for (const sfx::ClipRecipe& clip : sfx::catalogue()) {
    std::string error;
    if (!sfx::writeWav(dir / (std::string(clip.name) + ".wav"), clip.make(), error)) {
      std::fprintf(stderr, "sfx_synth: %s\n", error.c_str());
      return 1;
    }
    names += std::string(clip.name) + "\n";
  }
  std::ofstream list(dir / "clips.txt", std::ios::trunc);
  list << names;
  if (!list) {
    std::fprintf(stderr, "sfx_synth: cannot write %s\n", (dir / "clips.txt").c_str());
    return 1;
  }
  return 0;
}

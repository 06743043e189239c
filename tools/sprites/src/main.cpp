// sprite_synth OUTPUT_DIR: writes every icon as OUTPUT_DIR/<name>.png, then the list of names as
// OUTPUT_DIR/sprites.txt (which the build watches).
#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "icons.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    // Exit status 2 marks a wrong call; failures to create or write files return 1.
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // Makes missing parents too, and a directory that already exists is no error, so reruns work.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "sprite_synth: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  std::string names;
  for (const sprites::IconRecipe& icon : sprites::icons()) {
    sprites::Canvas canvas(sprites::kIconSize);
    icon.draw(canvas);
    const std::string path = (dir / (std::string(icon.name) + ".png")).string();
    const int size = canvas.size();
    // The last argument is the row stride in bytes: four 8-bit channels per pixel with no padding,
    // so a size of 96 gives 384. A zero return means failure.
    if (!stbi_write_png(path.c_str(), size, size, 4, canvas.render().data(), size * 4)) {
      std::fprintf(stderr, "sprite_synth: cannot write %s\n", path.c_str());
      return 1;
    }
    names += std::string(icon.name) + "\n";
  }
  // Reached only once every PNG is written, so a run that fails on an icon leaves an earlier list
  // untouched.
  std::ofstream list(dir / "sprites.txt", std::ios::trunc);
  list << names;
  if (!list) {
    std::fprintf(stderr, "sprite_synth: cannot write %s\n", (dir / "sprites.txt").c_str());
    return 1;
  }
  return 0;
}

#pragma once
// The least a GL program can do to draw N lit cubes: one program, one vertex array, one draw call
// and one matrix upload per cube, into a framebuffer of its own. The yardstick for the renderer.
#include <memory>

namespace bench {

class ReferenceCubes {
 public:
  ReferenceCubes(int width, int height, int cubes);
  ~ReferenceCubes();
  // Draws every cube once and waits for the frame to be finished.
  void drawFrame();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace bench

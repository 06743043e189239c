#pragma once
// Builds the frame's draw list at the render phase: lays out the canvases and asks each shown,
// enabled graphic to add its items in draw order, outlines behind their graphics. The
// immediate-mode pass (Gui) appends after it, so the list is complete once the frame's interface
// pass has run; the renderer draws it at FramePhase::EndOfFrame.
#include <memory>

#include "engine/core/system.h"
#include "engine/ui/draw_list.h"

namespace engine::ui {

class LayoutPass;

class UiSystem : public System {
 public:
  UiSystem();
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  static UiSystem* current();
  void runPhase(FramePhase phase, Engine& engine) override;

  const UiDrawList& drawList() const { return list_; }
  // Canvases laid out at this frame's render; the others had nothing changed that their layout reads.
  size_t canvasesLaidOut() const;
  // For the immediate-mode pass.
  UiDrawList& immediateList() { return list_; }

 private:
  void build(Engine& engine);

  std::unique_ptr<LayoutPass> layout_;
  UiDrawList list_;
};

}  // namespace engine::ui

#pragma once
// A sprite in a colour, optionally filled only in part (bars, charge meters).
#include <array>
#include <string>
#include <string_view>

#include "engine/ui/graphic.h"
#include "engine/ui/named_enum.h"

namespace engine::ui {

// Horizontal fills from the left, vertical from the bottom, radial clockwise from the top.
enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial };
inline constexpr std::array<std::string_view, 4> kFillMethodNames{"none", "horizontal", "vertical", "radial"};

}  // namespace engine::ui

namespace engine {
template <>
struct Codec<ui::FillMethod> : ui::NamedEnumCodec<ui::FillMethod, ui::kFillMethodNames> {};
}  // namespace engine

namespace engine::ui {

class Image : public Graphic {
 public:
  // "white", "rounded", "circle", "gradient" or a file under assets/sprites/ without ".png".
  std::string sprite = "white";
  FillMethod fillMethod = FillMethod::None;

  static void describe(Fields<Image>& f);

  float fillAmount() const { return fillAmount_; }
  // Clamped to [0, 1]; NaN (a ratio 0/0) counts as 0.
  void setFillAmount(float amount);

  void draw(UiDrawList& list, const GraphicDraw& d) const override;

 private:
  float fillAmount_ = 1;
};

}  // namespace engine::ui

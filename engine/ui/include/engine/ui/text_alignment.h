/*
 * Names the nine places a text can take in its rectangle and lets them be read and written by
 * name.
 */
#pragma once
// Where a text sits in its rectangle.
#include <array>
#include <string_view>

#include "engine/ui/named_enum.h"

namespace engine::ui {

enum class TextAlignment : uint8_t {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
// Same order as the enumerators, so both lists must be extended or reordered together.
inline constexpr std::array<std::string_view, 9> kTextAlignmentNames{
    "upperLeft", "upperCenter", "upperRight", "middleLeft", "middleCenter",
    "middleRight", "lowerLeft", "lowerCenter", "lowerRight"};

}  // namespace engine::ui

namespace engine {
template <>
struct Codec<ui::TextAlignment> : ui::NamedEnumCodec<ui::TextAlignment, ui::kTextAlignmentNames> {};
}  // namespace engine

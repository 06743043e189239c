/*
 * Describes the outline's colour and distance as named fields.
 */
#include "engine/ui/outline.h"

namespace engine::ui {

void Outline::describe(Fields<Outline>& f) { f.field("color", &Outline::color).field("distance", &Outline::distance); }

}  // namespace engine::ui

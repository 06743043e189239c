#pragma once
// Small interface writes that the online components share.
#include <string>

#include "engine/core/math.h"

namespace engine {
class Object;
}

namespace game::online {

// Sets the first text on `object` or under it (hidden ones included); nothing when there is none.
void setTextUnder(engine::Object* object, const std::string& text);
// The text of the first text on `object` or under it; empty when there is none.
std::string textUnder(const engine::Object* object);
void setImageColor(engine::Object* object, const engine::Color& color);
void setImageFill(engine::Object* object, float amount);
void setShown(engine::Object* object, bool shown);

}  // namespace game::online

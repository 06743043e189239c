/*
 * Stores per-renderer materials and keeps the list of existing renderers. Reads of a missing
 * material or slot fall back to defaults, while writes either create what is missing or report it.
 * The indexed calls go through material(), which does the bounds check, and then through the
 * Material's own slot lookup. created() and removed() maintain the list that all() returns.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/class_wide.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "tracked_list.h"

namespace engine {
namespace {
ClassWide<TrackedList<MeshRenderer>> gRenderers{TrackedList<MeshRenderer>{}};  // per game
TrackedList<MeshRenderer>& renderers() { return gRenderers.value(); }
}  // namespace

void TextureOffset::describe(Fields<TextureOffset>& f) {
  f.field("slot", &TextureOffset::slot).field("offset", &TextureOffset::offset);
}

// A linear search where the first entry with the name wins, so a duplicate slot loaded from data
// has no effect.
Vec2 Material::textureOffset(std::string_view slot) const {
  for (const TextureOffset& t : textureOffsets)
    if (t.slot == slot) return t.offset;
  return {0, 0};
}

// Updates the first matching entry or appends a new one, so repeated calls for one slot do not
// grow the list. Slot names are not checked against the known ones.
void Material::setTextureOffset(std::string_view slot, Vec2 offset) {
  for (TextureOffset& t : textureOffsets)
    if (t.slot == slot) {
      t.offset = offset;
      return;
    }
  textureOffsets.push_back({std::string(slot), offset});
}

void Material::describe(Fields<Material>& f) {
  f.field("color", &Material::color)
      .field("texture", &Material::texture)
      .field("bumpMap", &Material::bumpMap)
      .field("tiling", &Material::tiling)
      .field("textureOffsets", &Material::textureOffsets);
}

void MeshRenderer::describe(Fields<MeshRenderer>& f) {
  f.field("mesh", &MeshRenderer::mesh)
      .field("materials", &MeshRenderer::materials)
      .field("castShadows", &MeshRenderer::castShadows)
      .field("receiveShadows", &MeshRenderer::receiveShadows);
}

// The pointer aims into the materials vector, so it dangles once that vector grows or is replaced.
// The negative test comes first because the cast would turn -1 into a huge index.
Material* MeshRenderer::material(int index) {
  if (index < 0 || static_cast<size_t>(index) >= materials.size()) return nullptr;
  return &materials[static_cast<size_t>(index)];
}

// Casting const away is harmless here because the other overload only looks up and modifies
// nothing.
const Material* MeshRenderer::material(int index) const { return const_cast<MeshRenderer*>(this)->material(index); }

Color MeshRenderer::color() const { return materials.empty() ? Color{} : materials.front().color; }

// A renderer whose data gave an empty list gains one default material, so the colour is not lost.
void MeshRenderer::setColor(const Color& c) {
  if (materials.empty()) materials.emplace_back();
  materials.front().color = c;
}

// Unlike setColor(), this does not add a missing material: index 1 on a renderer with one material
// logs the warning and changes nothing.
bool MeshRenderer::setTextureOffset(int materialIndex, std::string_view slot, Vec2 offset) {
  Material* m = material(materialIndex);
  if (!m) {
    log::warning("'" + object().name() + "': no material " + std::to_string(materialIndex) + " for a texture offset");
    return false;
  }
  m->setTextureOffset(slot, offset);
  return true;
}

Vec2 MeshRenderer::textureOffset(int materialIndex, std::string_view slot) const {
  const Material* m = material(materialIndex);
  return m ? m->textureOffset(slot) : Vec2{0, 0};
}

void MeshRenderer::created() { renderers().add(this); }
void MeshRenderer::removed() { renderers().remove(this); }
const std::vector<MeshRenderer*>& MeshRenderer::all() { return renderers().items(); }

}  // namespace engine

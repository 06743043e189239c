#pragma once
// Draws a built-in mesh with its own materials. Every renderer owns its materials, so changing one
// renderer's colour or texture offset never changes another's, copies of the same template included.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

// A texture slot's offset, addressed by the slot's name ("_MainTex", "_BumpMap").
struct TextureOffset {
  std::string slot;
  Vec2 offset{0, 0};
  static void describe(Fields<TextureOffset>& f);
};

inline constexpr std::string_view kMainTextureSlot = "_MainTex";
inline constexpr std::string_view kBumpMapSlot = "_BumpMap";

struct Material {
  Color color;          // multiplies the texture; alpha below 1 draws it see-through
  std::string texture;  // a generated texture ("grass", "stone", ...) or a PNG under assets/; empty: white
  std::string bumpMap;  // a height texture that roughens the lighting; empty: none
  Vec2 tiling{1, 1};    // texture repeats across the mesh
  std::vector<TextureOffset> textureOffsets;

  // The offset of a slot; (0, 0) for a slot never set.
  Vec2 textureOffset(std::string_view slot) const;
  void setTextureOffset(std::string_view slot, Vec2 offset);
  static void describe(Fields<Material>& f);
};

class MeshRenderer : public Component {
 public:
  // "cube", "sphere", "cylinder", "capsule", "cone", "pyramid", "wedge", "torus", "plane", "quad".
  std::string mesh = "cube";
  // Built-in meshes have one surface, drawn with material 0; the others keep their values.
  std::vector<Material> materials{Material{}};
  bool castShadows = true;
  bool receiveShadows = true;

  static void describe(Fields<MeshRenderer>& f);

  // Material `index`, or null when the renderer has no such material.
  Material* material(int index = 0);
  const Material* material(int index = 0) const;
  // The first material's colour (white when there is none); setting it adds a material if needed.
  Color color() const;
  void setColor(const Color& color);
  // False (with a logged warning) when the material does not exist.
  bool setTextureOffset(int materialIndex, std::string_view slot, Vec2 offset);
  Vec2 textureOffset(int materialIndex, std::string_view slot) const;

  void created() override;
  void removed() override;

  // Every created renderer of every world, for the render system.
  static const std::vector<MeshRenderer*>& all();
};

}  // namespace engine

#include "primitive_meshes.h"

#include <cmath>
#include <functional>

namespace engine {
namespace {

constexpr int kSegments = 8;  // around round shapes: low-poly, and cheap on software renderers
constexpr int kRings = 6;     // from pole to pole
constexpr float kPi = 3.14159265358979f;

class Builder {
 public:
  explicit Builder(MeshData& mesh) : mesh_(mesh) {}

  uint16_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
    mesh_.vertices.push_back({p, glm::normalize(n), uv});
    return static_cast<uint16_t>(mesh_.vertices.size() - 1);
  }
  // Orders each triangle so that it faces the way its vertex normals point; degenerate ones are dropped.
  void triangle(uint16_t a, uint16_t b, uint16_t c) {
    const auto& v = mesh_.vertices;
    const Vec3 face = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
    if (glm::dot(face, face) < 1e-12f) return;
    const Vec3 normals = v[a].normal + v[b].normal + v[c].normal;
    if (glm::dot(face, normals) < 0) std::swap(b, c);
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
  }
  void quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
  }
  // A flat rectangle around `center`: the texture's u runs along `u`, its v along `v` (half-extents).
  void face(Vec3 center, Vec3 u, Vec3 v, Vec3 normal) {
    quad(vertex(center - u - v, normal, {0, 0}), vertex(center + u - v, normal, {1, 0}),
         vertex(center + u + v, normal, {1, 1}), vertex(center - u + v, normal, {0, 1}));
  }
  // A flat triangle of a convex shape, facing away from a point inside it.
  void flatTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 inside) {
    Vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0) n = -n;
    triangle(vertex(a, n, {0, 0}), vertex(b, n, {1, 0}), vertex(c, n, {0.5f, 1}));
  }
  // A grid of (rows + 1) x (columns + 1) vertices from `at(u, v)` with u, v in [0, 1].
  void grid(int rows, int columns, const std::function<void(float u, float v, Vec3& p, Vec3& n)>& at) {
    const auto first = static_cast<uint16_t>(mesh_.vertices.size());
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c <= columns; ++c) {
        const float u = static_cast<float>(c) / static_cast<float>(columns);
        const float v = static_cast<float>(r) / static_cast<float>(rows);
        Vec3 p, n;
        at(u, v, p, n);
        vertex(p, n, {u, v});
      }
    const int stride = columns + 1;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const auto i = static_cast<uint16_t>(first + r * stride + c);
        quad(i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + stride + 1), static_cast<uint16_t>(i + stride));
      }
  }
  // A flat disc of `radius` at height `y` facing up (+1) or down (-1).
  void disc(float y, float radius, float facing) {
    const uint16_t center = vertex({0, y, 0}, {0, facing, 0}, {0.5f, 0.5f});
    uint16_t previous = 0;
    for (int s = 0; s <= kSegments; ++s) {
      const float a = 2 * kPi * static_cast<float>(s) / kSegments;
      const float x = std::cos(a), z = std::sin(a);
      const uint16_t i = vertex({x * radius, y, z * radius}, {0, facing, 0}, {0.5f + x * 0.5f, 0.5f + z * 0.5f});
      if (s > 0) triangle(center, previous, i);
      previous = i;
    }
  }

 private:
  MeshData& mesh_;
};

Vec3 around(float u) { return {std::cos(2 * kPi * u), 0, std::sin(2 * kPi * u)}; }

// Each face's texture stands upright, seen from outside.
void cube(Builder& b) {
  const Vec3 x{0.5f, 0, 0}, y{0, 0.5f, 0}, z{0, 0, 0.5f};
  b.face(x, z, y, x);
  b.face(-x, -z, y, -x);
  b.face(z, -x, y, z);
  b.face(-z, x, y, -z);
  b.face(y, x, z, y);
  b.face(-y, x, -z, -y);
}

void sphere(Builder& b) {
  b.grid(kRings, kSegments, [](float u, float v, Vec3& p, Vec3& n) {
    const float polar = kPi * v;
    n = around(u) * std::sin(polar) + Vec3(0, -std::cos(polar), 0);
    p = n * 0.5f;
  });
}

void cylinder(Builder& b) {
  b.grid(1, kSegments, [](float u, float v, Vec3& p, Vec3& n) {
    n = around(u);
    p = n * 0.5f + Vec3(0, v * 2 - 1, 0);
  });
  b.disc(1, 0.5f, 1);
  b.disc(-1, 0.5f, -1);
}

void capsule(Builder& b) {
  // Two half spheres 1 apart, joined by the rows at their equators.
  constexpr int half = kRings / 2;
  b.grid(kRings + 1, kSegments, [](float u, float v, Vec3& p, Vec3& n) {
    const int row = static_cast<int>(std::lround(v * (kRings + 1)));
    const bool top = row > half;
    const float polar = kPi * static_cast<float>(top ? row - 1 : row) / kRings;
    n = around(u) * std::sin(polar) + Vec3(0, -std::cos(polar), 0);
    p = n * 0.5f + Vec3(0, top ? 0.5f : -0.5f, 0);
  });
}

void cone(Builder& b) {
  // The side's normals lean up by the slope: rise 0.5 over run 1.
  b.grid(1, kSegments, [](float u, float v, Vec3& p, Vec3& n) {
    n = around(u) + Vec3(0, 0.5f, 0);
    p = around(u) * (0.5f * (1 - v)) + Vec3(0, v - 0.5f, 0);
  });
  b.disc(-0.5f, 0.5f, -1);
}

void pyramid(Builder& b) {
  const Vec3 top{0, 0.5f, 0}, inside{0, -0.25f, 0};
  const Vec3 corners[4] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}};
  for (int i = 0; i < 4; ++i) b.flatTriangle(corners[i], corners[(i + 1) % 4], top, inside);
  b.face({0, -0.5f, 0}, {0.5f, 0, 0}, {0, 0, -0.5f}, {0, -1, 0});
}

void wedge(Builder& b) {
  const Vec3 x{0.5f, 0, 0}, y{0, 0.5f, 0}, z{0, 0, 0.5f}, inside{0, -0.25f, -0.25f};
  b.face(-y, x, -z, -y);
  b.face(-z, x, y, -z);
  // The slope from the top of the back down to the front edge.
  b.face({0, 0, 0}, x, y - z, {0, 1, 1});
  b.flatTriangle(-x - y - z, -x + y - z, -x - y + z, inside);
  b.flatTriangle(x - y - z, x + y - z, x - y + z, inside);
}

void torus(Builder& b) {
  constexpr float major = 0.35f, minor = 0.15f;
  // Twice as many steps around the ring as around the tube, which is the smaller turn.
  b.grid(kSegments, 2 * kSegments, [](float u, float v, Vec3& p, Vec3& n) {
    const Vec3 out = around(u);
    const float a = 2 * kPi * v;
    n = out * std::cos(a) + Vec3(0, std::sin(a), 0);
    p = out * major + n * minor;
  });
}

void plane(Builder& b) { b.face({0, 0, 0}, {5, 0, 0}, {0, 0, 5}, {0, 1, 0}); }
void quad(Builder& b) { b.face({0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1}); }

struct Primitive {
  std::string_view name;
  void (*build)(Builder&);
};
constexpr Primitive kPrimitives[] = {
    {"cube", cube},       {"sphere", sphere}, {"cylinder", cylinder}, {"capsule", capsule}, {"cone", cone},
    {"pyramid", pyramid}, {"wedge", wedge},   {"torus", torus},       {"plane", plane},     {"quad", quad}};

}  // namespace

bool buildPrimitiveMesh(std::string_view name, MeshData& out) {
  for (const Primitive& p : kPrimitives)
    if (p.name == name) {
      out = {};
      Builder builder(out);
      p.build(builder);
      float radius = 0;
      for (const MeshVertex& v : out.vertices) radius = std::max(radius, glm::length(v.position));
      out.boundsRadius = radius;
      return true;
    }
  return false;
}

const std::vector<std::string_view>& primitiveMeshNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const Primitive& p : kPrimitives) out.push_back(p.name);
    return out;
  }();
  return names;
}

}  // namespace engine

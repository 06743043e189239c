/*
 * Holds the GLSL bodies of four vertex and fragment pairs: lit meshes, depth only, particles and
 * interface quads. GLSL wants its version line ahead of any code, so the bodies leave it out and
 * shaderSource puts it in front. Vertex stages read their inputs from the fixed slots listed in
 * shaders.h and pass values on to the fragment stage under matching names. Slot numbers and array
 * sizes are written out again in the texts, so a change to the header's constants must be repeated
 * here.
 */
#include "shaders.h"

namespace engine::shaders {

// The four instance columns form the model matrix; its 3x3 part leaves translation out of the
// normal, which the fragment stage normalizes again. Both uv sets share the tiling but have their
// own offset: with tiling 2 and offset 0.25, a u of 0.5 becomes 1.25.
const std::string_view kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aUvTransform;  // tiling xy, main texture offset zw
layout(location = 9) in vec4 aExtra;        // bump map offset xy, receives shadows z
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec2 vBumpUv;
out vec4 vColor;
out float vReceivesShadows;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(model) * aNormal;
  vUv = aUv * aUvTransform.xy + aUvTransform.zw;
  vBumpUv = aUv * aUvTransform.xy + aExtra.xy;
  vColor = aColor;
  vReceivesShadows = aExtra.z;
  gl_Position = uViewProjection * world;
}
)";

// Cascade choice counts the ends already passed: with ends 10, 30, 60, 100 and depth 40, i is 2.
// The k + 1 test skips unused ends, which are 0. The lookup point moves 1.5 texels along the
// normal so that a surface does not shadow itself, and taps stay one texel inside the cascade's
// rect so that filtering never reads its neighbour. Lamp light falls smoothly to zero at the
// range: at half of it, reach is 0.75 and fade 0.5625. A cone with outer cosine 0.5 reaches full
// strength at 0.6. Fog from 10 to 50 covers a quarter at distance 20.
const std::string_view kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec2 vBumpUv;
in vec4 vColor;
in float vReceivesShadows;
layout(location = 0) out vec4 fragColor;

uniform sampler2D uTexture;
uniform sampler2D uBumpMap;
uniform float uBumpStrength;  // world units of height for the map's full range; 0: no bump map
uniform vec3 uAmbient;
uniform vec3 uSunDirection;   // towards the light
uniform vec3 uSunColor;       // black without a directional light

const int kMaxLights = 4;
uniform int uLightCount;
uniform vec4 uLightPosition[kMaxLights];   // xyz, range
uniform vec4 uLightDirection[kMaxLights];  // the way it shines, cosine of half the cone (-1: point, 2: directional)
uniform vec3 uLightColor[kMaxLights];

uniform highp sampler2DShadow uShadowMap;
uniform int uCascadeCount;              // 0: no shadows
uniform mat4 uShadowMatrix[4];          // world to the cascade's [0, 1] cube
uniform vec4 uCascadeRect[4];           // the cascade's place in the map: offset xy, size zw
uniform vec4 uCascadeEnds;              // view depth where each cascade ends
uniform vec4 uCascadeTexel;             // world size of one shadow texel per cascade
uniform vec2 uShadowTexel;              // one texel of the whole map
uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
uniform vec4 uFog;                      // start, end, on (1) or off (0)
uniform vec3 uFogColor;

vec3 bumped(vec3 n) {
  if (uBumpStrength <= 0.0) return n;
  // Height gradients in screen space tilt the normal; no tangents needed.
  float h = texture(uBumpMap, vBumpUv).r * uBumpStrength;
  vec3 dpdx = dFdx(vWorld), dpdy = dFdy(vWorld);
  vec3 r1 = cross(dpdy, n), r2 = cross(n, dpdx);
  float det = dot(dpdx, r1);
  vec3 gradient = sign(det) * (dFdx(h) * r1 + dFdy(h) * r2);
  return normalize(abs(det) * n - gradient);
}

float sunShadow(vec3 n) {
  if (uCascadeCount == 0 || vReceivesShadows < 0.5) return 1.0;
  float depth = dot(vWorld - uCameraPosition, uCameraForward);
  if (depth > uCascadeEnds[uCascadeCount - 1]) return 1.0;
  // Pick the cascade with comparisons only: the map is then read once, not once per cascade.
  int i = 0;
  for (int k = 0; k < 3; ++k) i += (k + 1 < uCascadeCount && depth > uCascadeEnds[k]) ? 1 : 0;
  vec4 p = uShadowMatrix[i] * vec4(vWorld + n * (uCascadeTexel[i] * 1.5), 1.0);
  vec3 c = p.xyz / p.w;
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  vec4 rect = uCascadeRect[i];
  vec2 uv = rect.xy + c.xy * rect.zw;
  vec2 lo = rect.xy + uShadowTexel, hi = rect.xy + rect.zw - uShadowTexel;
  // Four filtered taps, each a bilinear comparison, soften the map's stair steps.
  float lit = 0.0;
  lit += texture(uShadowMap, vec3(clamp(uv + vec2(-0.75, -0.75) * uShadowTexel, lo, hi), c.z));
  lit += texture(uShadowMap, vec3(clamp(uv + vec2(0.75, -0.75) * uShadowTexel, lo, hi), c.z));
  lit += texture(uShadowMap, vec3(clamp(uv + vec2(-0.75, 0.75) * uShadowTexel, lo, hi), c.z));
  lit += texture(uShadowMap, vec3(clamp(uv + vec2(0.75, 0.75) * uShadowTexel, lo, hi), c.z));
  return lit * 0.25;
}

void main() {
  vec4 albedo = texture(uTexture, vUv) * vColor;
  vec3 n = normalize(vNormal);
  n = bumped(n);
  vec3 light = uAmbient;
  float facing = max(dot(n, uSunDirection), 0.0);
  if (facing > 0.0) light += uSunColor * facing * sunShadow(n);
  for (int i = 0; i < kMaxLights; ++i) {
    if (i >= uLightCount) break;
    vec3 towards;
    float fade = 1.0;
    if (uLightDirection[i].w > 1.5) {
      towards = -uLightDirection[i].xyz;
    } else {
      vec3 offset = uLightPosition[i].xyz - vWorld;
      float d2 = dot(offset, offset);
      float range = uLightPosition[i].w;
      towards = offset * inversesqrt(max(d2, 1e-6));
      float reach = clamp(1.0 - d2 / (range * range), 0.0, 1.0);
      fade = reach * reach;
      float outer = uLightDirection[i].w;
      if (outer > -1.0) {
        float inner = mix(outer, 1.0, 0.2);
        fade *= smoothstep(outer, inner, dot(-towards, uLightDirection[i].xyz));
      }
    }
    light += uLightColor[i] * max(dot(n, towards), 0.0) * fade;
  }
  vec3 colour = albedo.rgb * light;
  if (uFog.z > 0.5) {
    float distance = length(vWorld - uCameraPosition);
    colour = mix(colour, uFogColor, clamp((distance - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0));
  }
  fragColor = vec4(colour, clamp(albedo.a, 0.0, 1.0));
}
)";

// Applies the model matrix before the view-projection, as kMeshVertex does, so a caster's depth is
// drawn at the same world point as the visible mesh. The other attributes play no part in depth.
const std::string_view kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProjection;
void main() {
  gl_Position = uViewProjection * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

// The fixed pipeline writes depth without help from main. The stage still has to exist, because
// OpenGL ES does not link a program without a fragment shader.
const std::string_view kDepthFragment = R"(
void main() {}
)";

// Spreads the quad along the camera's own axes so that it faces the view. With size 2, the corner
// (0.5, -0.5) lands one unit right and one unit down from the centre, provided both axes have unit
// length. Slot 3 carries the centre here, not a matrix column.
const std::string_view kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;  // corner of the unit quad, -0.5 to 0.5
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aCenter;    // xyz, size
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec3 world = aCenter.xyz + (uCameraRight * aPosition.x + uCameraUp * aPosition.y) * aCenter.w;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Neither light nor fog applies: the result is the texel times the particle's colour, alpha
// included.
const std::string_view kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = texture(uTexture, vUv) * vColor;
}
)";

// Maps pixels to clip space, so 0 becomes -1 and the full screen size becomes 1: on a screen 1280
// wide, x = 960 gives 0.5. uScreenSize must not be zero.
const std::string_view kUiVertex = R"(
layout(location = 0) in vec2 aPosition;  // pixels from the bottom-left corner
layout(location = 2) in vec2 aUv;
layout(location = 7) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The multiplication tints: a white texture with its shape in alpha, such as TextCache makes,
// takes on the vertex colour and keeps its soft edges.
const std::string_view kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = texture(uTexture, vUv) * vColor;
}
)";

}  // namespace engine::shaders

#pragma once
// Procedural poses: how each pose kind offsets the named parts of a unit built from simple shapes.
#include <array>
#include <optional>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine::detail {

enum class PoseKind { None, Idle, Walk, Attack, Summon, Die };

enum class BodyPart { Body, Head, LeftArm, RightArm, LeftLeg, RightLeg, Weapon };

inline constexpr std::array<std::string_view, 7> kBodyPartNames{"Body",    "Head",     "LeftArm", "RightArm",
                                                                "LeftLeg", "RightLeg", "Weapon"};

std::optional<PoseKind> parsePoseKind(std::string_view name);

// An offset from the part's rest pose: position in the parent's frame, rotation in the part's own.
struct PartOffset {
  Vec3 position{0, 0, 0};
  Quat rotation = identityRotation();
};

// Every part's offset, indexed by BodyPart: the terms the parts share are worked out once.
using PoseOffsets = std::array<PartOffset, kBodyPartNames.size()>;

// `phase` runs from 0 to 1 over one cycle of the state.
PoseOffsets poseOffsets(PoseKind pose, float phase);

PartOffset blendOffsets(const PartOffset& from, const PartOffset& to, float weight);

// A part as the animator found it: offsets always apply to the rest pose, so poses never drift.
struct PosedPart {
  BodyPart part;
  ObjectRef object;
  Vec3 restPosition;
  Quat restRotation;
};

}  // namespace engine::detail

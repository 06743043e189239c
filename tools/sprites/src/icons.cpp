/*
 * Draws each icon as a short list of shapes on a Canvas, and pairs each drawing function with its
 * name in the table at the end. Fills are painted in the order they are added, so parts further
 * back come first and details, added without a rim, come last. Long weapons are drawn upright and
 * tilted by setting a transform beforehand. Functions that set none rely on the canvas still
 * having its initial, unrotated state.
 */
#include "icons.h"

#include <cmath>
#include <numbers>

namespace sprites {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The shared palette; colours used by a single icon are written in that icon's function. Alpha is
// left at its default of 1.
constexpr Colour kSteel{0.82f, 0.85f, 0.9f};
constexpr Colour kSteelDark{0.55f, 0.58f, 0.66f};
constexpr Colour kWood{0.66f, 0.43f, 0.22f};
constexpr Colour kWoodDark{0.45f, 0.28f, 0.14f};
constexpr Colour kLeather{0.4f, 0.24f, 0.14f};
constexpr Colour kGold{0.97f, 0.78f, 0.2f};
constexpr Colour kRed{0.86f, 0.18f, 0.15f};
constexpr Colour kBlue{0.2f, 0.42f, 0.86f};
constexpr Colour kPurple{0.46f, 0.26f, 0.78f};
constexpr Colour kPurpleDark{0.32f, 0.17f, 0.58f};
constexpr Colour kString{0.96f, 0.93f, 0.84f};
constexpr Colour kStone{0.64f, 0.62f, 0.58f};

// Ten corners 36 degrees apart, alternating between the outer and inner radius. The first lies
// straight up, since y points down: centre (48, 50) with an outer radius of 40 starts at (48, 10).
std::vector<Point> star(Point centre, float outer, float inner) {
  std::vector<Point> points;
  for (int i = 0; i < 10; ++i) {
    const float angle = -kPi / 2 + static_cast<float>(i) * kPi / 5;
    const float r = i % 2 == 0 ? outer : inner;
    points.push_back({centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)});
  }
  return points;
}

// Points along the quadratic curve from a to c pulled towards b.
std::vector<Point> curve(Point a, Point b, Point c, int steps = 16) {
  // The curve passes through a and c but only leans towards b. From (64, 10) to (64, 86) with b at
  // (8, 48), the middle point is (36, 48).
  std::vector<Point> points;
  // Includes both ends, so there are steps + 1 points.
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / steps, u = 1 - t;
    points.push_back({u * u * a.x + 2 * u * t * b.x + t * t * c.x, u * u * a.y + 2 * u * t * b.y + t * t * c.y});
  }
  return points;
}

// `x` mirrored about the vertical middle of the icon when `flip` is set.
float side(float x, bool flip) { return flip ? kIconSize - x : x; }

// Only the head is mirrored by `flip`; the handle runs down the middle and needs no change. The
// tilt replaces the canvas's transform and remains set afterwards.
void axe(Canvas& c, float degrees, bool flip) {
  c.setTransform(degrees);
  c.line({48, 14}, {48, 88}, 6, kWood);
  c.polygon({{side(46, flip), 18},
             {side(28, flip), 8},
             {side(18, flip), 22},
             {side(18, flip), 40},
             {side(28, flip), 52},
             {side(46, flip), 38}},
            kSteel);
  c.polygon({{side(50, flip), 22}, {side(62, flip), 28}, {side(50, flip), 34}}, kSteelDark);
  // The grip is a pixel wider than the handle and has no rim, so it reads as a wrapping on the
  // wood.
  c.line({48, 76}, {48, 88}, 7, kLeather, false);
}

void swordsman(Canvas& c) {
  // The sword is drawn point up and turned clockwise, which takes its tip from (48, 8) to about
  // (76, 20), the upper right.
  c.setTransform(45);
  c.polygon({{43, 64}, {43, 20}, {48, 8}, {53, 20}, {53, 64}}, kSteel);
  // A thin, rimless line down the blade suggests its ridge.
  c.line({48, 20}, {48, 60}, 2, kSteelDark, false);
  c.line({33, 66}, {63, 66}, 7, kGold);
  c.line({48, 70}, {48, 80}, 7, kLeather);
  c.circle({48, 85}, 5, kGold);
}

void archer(Canvas& c) {
  c.setTransform(-20);
  // The string goes first, so that the bow's ends are painted over its own.
  c.line({64, 12}, {64, 84}, 1.5f, kString, false);
  c.polyline(curve({64, 10}, {8, 48}, {64, 86}), 6, kWood);
  // Sits at x = 36, exactly where the middle of the bow's curve comes out.
  c.line({36, 42}, {36, 54}, 8, kLeather, false);
  c.line({18, 48}, {76, 48}, 3, kWoodDark);
  // The head and the feathers come after the shaft and cover its ends.
  c.polygon({{20, 41}, {8, 48}, {20, 55}}, kSteel);
  c.polygon({{70, 48}, {78, 40}, {86, 40}, {80, 48}, {86, 56}, {78, 56}}, kRed);
}

void spearman(Canvas& c) {
  c.setTransform(45);
  c.line({48, 30}, {48, 90}, 5, kWood);
  // The head reaches down to y = 32 and so covers the top of the shaft, which starts at 30.
  c.polygon({{48, 6}, {56, 22}, {52, 32}, {44, 32}, {40, 22}}, kSteel);
  c.line({48, 10}, {48, 30}, 1.5f, kSteelDark, false);
  c.line({45, 35}, {51, 35}, 5, kGold);
}

void axeman(Canvas& c) { axe(c, 25, false); }

void lancer(Canvas& c) {
  c.setTransform(45);
  c.line({48, 72}, {48, 90}, 7, kWoodDark);
  // A long narrow triangle for the lance, standing on the gold guard that starts at the same
  // height, 64.
  c.polygon({{48, 6}, {56, 64}, {40, 64}}, kSteel);
  c.line({48, 14}, {48, 62}, 2, kSteelDark, false);
  c.polygon({{36, 64}, {60, 64}, {54, 73}, {42, 73}}, kGold);
  // The swallow-tailed pennant is notched by its middle point at x = 70, between the two tips at
  // 80.
  c.polygon({{52, 20}, {80, 22}, {70, 29}, {80, 36}, {52, 38}}, kRed);
}

void wizard(Canvas& c) {
  std::vector<Point> brim;
  // Canvas has no ellipse, so the brim is a polygon of 32 points, 40 wide and 9 high from its
  // centre.
  for (int i = 0; i < 32; ++i) {
    const float a = static_cast<float>(i) * 2 * kPi / 32;
    brim.push_back({48 + 40 * std::cos(a), 76 + 9 * std::sin(a)});
  }
  c.polygon(brim, kPurpleDark);
  // Comes after the brim, so that the cone stands in front of its back edge. The tip at (74, 10)
  // is off centre, which bends the hat.
  c.polygon({{28, 76}, {68, 76}, {58, 40}, {74, 10}, {44, 30}}, kPurple);
  c.polygon({{30, 64}, {65, 64}, {67, 73}, {29, 73}}, kGold, false);
  c.polygon(star({47, 46}, 10, 4), kGold, false);
  c.polygon(star({61, 24}, 4, 1.6f), kGold, false);
}

void crossbowman(Canvas& c) {
  c.line({48, 30}, {48, 88}, 9, kWood);
  // Both halves of the string meet at (48, 58), the lower end of the bolt, so the bow looks drawn.
  c.line({14, 42}, {48, 58}, 1.5f, kString, false);
  c.line({82, 42}, {48, 58}, 1.5f, kString, false);
  c.polyline(curve({12, 44}, {48, 14}, {84, 44}), 6, kSteelDark);
  c.line({48, 14}, {48, 58}, 3, kWoodDark);
  // Painted after the bolt and the bow, whose middle it partly covers.
  c.polygon({{42, 18}, {48, 5}, {54, 18}}, kSteel);
  c.line({52, 70}, {58, 80}, 3, kSteelDark);
}

void giant(Canvas& c) {
  c.setTransform(30);
  // The club widens towards the top, and the circle below rounds off its end.
  c.polygon({{43, 88}, {53, 88}, {64, 28}, {32, 28}}, kWood);
  c.circle({48, 24}, 16, kWood);
  c.line({48, 74}, {48, 88}, 11, kLeather, false);
  // Studs without rims, because a dark ring around each would crowd the club's head.
  for (Point p : {Point{40, 16}, Point{56, 15}, Point{48, 30}, Point{59, 32}, Point{37, 32}, Point{48, 46}})
    c.circle(p, 3, kSteel, false);
}

void berserker(Canvas& c) {
  // The two tilts cross the handles, and the flipped second head makes both blades face outwards.
  // The second axe lies on top.
  axe(c, -28, false);
  axe(c, 28, true);
}

void paladin(Canvas& c) {
  // The outline runs along the top edge, down the right curve to the point at (48, 88) and up the
  // left one. The curves repeat the corners they start from, which is harmless: an edge of zero
  // length counts as a point.
  std::vector<Point> shield{{18, 12}, {78, 12}};
  for (Point p : curve({78, 12}, {80, 66}, {48, 88})) shield.push_back(p);
  for (Point p : curve({48, 88}, {16, 66}, {18, 12})) shield.push_back(p);
  c.polygon(shield, kGold);
  std::vector<Point> inner;
  // Shrinks the outline about (48, 46), so the gold shows as a border: the corner (18, 12) moves
  // to about (23.4, 17.4).
  for (Point p : shield) inner.push_back({48 + (p.x - 48) * 0.82f, 46 + (p.y - 46) * 0.84f});
  c.polygon(inner, kBlue, false);
  c.line({48, 24}, {48, 76}, 10, kString, false);
  c.line({30, 42}, {66, 42}, 10, kString, false);
}

void halberdier(Canvas& c) {
  c.setTransform(30);
  c.line({48, 14}, {48, 90}, 5, kWood);
  c.polygon({{48, 3}, {53, 18}, {43, 18}}, kSteel);
  // The axe blade on the right is balanced by the darker hook on the left; both overlap the shaft.
  c.polygon({{50, 18}, {72, 12}, {80, 28}, {74, 44}, {50, 38}}, kSteel);
  c.polygon({{46, 22}, {30, 30}, {46, 34}}, kSteelDark);
  // A band over the shaft that joins blade and hook visually.
  c.line({48, 20}, {48, 38}, 6, kSteelDark, false);
}

void catapult(Canvas& c) {
  // Two struts meeting at (54, 46) carry the throwing arm, which is painted across them.
  c.line({44, 72}, {54, 46}, 6, kWoodDark);
  c.line({64, 72}, {54, 46}, 6, kWoodDark);
  c.line({74, 66}, {26, 24}, 6, kWood);
  c.polygon({{12, 22}, {28, 12}, {34, 24}, {22, 32}}, kWoodDark);
  // Follows the bucket, so the stone lies over its edge.
  c.circle({20, 14}, 8, kStone);
  c.line({12, 74}, {84, 74}, 8, kWood);
  // The wheels come after the bed and cover its lower edge; each hub is a rimless dot on its
  // wheel.
  for (float x : {26.0f, 70.0f}) {
    c.circle({x, 80}, 9, kWoodDark);
    c.circle({x, 80}, 3, kSteelDark, false);
  }
}

void batteringRam(Canvas& c) {
  c.line({22, 44}, {22, 70}, 5, kWoodDark);
  c.line({74, 44}, {74, 70}, 5, kWoodDark);
  c.polygon({{12, 46}, {34, 18}, {62, 18}, {84, 46}}, kRed);
  // The ropes hang down to y = 52, while the log drawn later begins at 50 and hides their ends.
  c.line({36, 30}, {36, 52}, 2, kString, false);
  c.line({62, 30}, {62, 52}, 2, kString, false);
  c.line({16, 70}, {80, 70}, 6, kWoodDark);
  for (float x : {26.0f, 70.0f}) {
    c.circle({x, 78}, 9, kWoodDark);
    c.circle({x, 78}, 3, kSteelDark, false);
  }
  // Painted after the posts, the frame and the wheels, so the log appears in front of them.
  c.line({10, 56}, {78, 56}, 12, kWood);
  c.polygon({{78, 48}, {90, 50}, {90, 62}, {78, 64}}, kSteel);
}

void gem(Canvas& c) {
  const Colour light{0.72f, 0.93f, 1.0f};
  // The facets below reuse this outline's corners; moving one means moving its facets too.
  c.polygon({{28, 20}, {68, 20}, {86, 40}, {48, 86}, {10, 40}}, {0.25f, 0.7f, 0.95f});
  c.polygon({{28, 20}, {68, 20}, {60, 40}, {36, 40}}, {0.5f, 0.86f, 1.0f}, false);
  c.line({12, 40}, {84, 40}, 2, light, false);
  // The edges stop at y = 84, just short of the point at 86, which keeps them inside the gem.
  for (Point p : {Point{36, 40}, Point{60, 40}}) c.line(p, {48, 84}, 1.5f, light, false);
  c.line({48, 20}, {36, 40}, 1.5f, light, false);
  c.line({48, 20}, {60, 40}, 1.5f, light, false);
}

void bomb(Canvas& c) {
  // The neck is drawn before the body, which hides its lower end.
  c.line({62, 34}, {68, 28}, 14, {0.38f, 0.4f, 0.46f});
  c.circle({44, 56}, 28, {0.24f, 0.26f, 0.32f});
  // A lighter spot up and to the left, as the highlight on a round body.
  c.circle({34, 46}, 7, {0.52f, 0.56f, 0.66f}, false);
  c.polyline({{68, 28}, {73, 21}, {80, 18}}, 3, kWood);
  // Two stars around the same centre, a small bright one on a larger orange one, form the spark at
  // the end of the fuse.
  c.polygon(star({82, 14}, 10, 4), {1.0f, 0.62f, 0.12f});
  c.polygon(star({82, 14}, 5, 2), {1.0f, 0.95f, 0.55f}, false);
}

void lock(Canvas& c) {
  // A full ring, of which only the upper part stays visible: the body painted next covers it from
  // y = 42 down.
  c.ring({48, 36}, 18, 8, kSteelDark);
  c.polygon({{22, 42}, {74, 42}, {74, 86}, {22, 86}}, kGold);
  // The circle and the short stroke below it together form the keyhole.
  c.circle({48, 58}, 6, kLeather, false);
  c.line({48, 60}, {48, 74}, 5, kLeather, false);
}

void check(Canvas& c) { c.polyline({{18, 50}, {40, 72}, {80, 24}}, 14, {0.3f, 0.85f, 0.35f}); }

void nextStar(Canvas& c) { c.polygon(star({48, 50}, 40, 17), kGold); }

void play(Canvas& c) { c.polygon({{28, 16}, {82, 48}, {28, 80}}, {0.96f, 0.93f, 0.84f}); }

void door(Canvas& c) {
  c.polygon({{24, 14}, {72, 14}, {72, 86}, {24, 86}}, kWood);
  c.polygon({{30, 20}, {66, 20}, {66, 80}, {30, 80}}, kWoodDark, false);
  c.circle({58, 52}, 4, kGold, false);
}

void globe(Canvas& c) {
  const Colour line{0.85f, 0.95f, 1.0f};
  c.circle({48, 48}, 36, kBlue);
  // The lines reach 34 from the centre while the globe's radius is 36, so they stay within its
  // edge.
  c.line({14, 48}, {82, 48}, 3, line, false);
  c.line({48, 12}, {48, 84}, 3, line, false);
  c.ring({48, 48}, 18, 3, line, false);
  c.line({20, 30}, {76, 30}, 2.5f, line, false);
  c.line({20, 66}, {76, 66}, 2.5f, line, false);
}

void swords(Canvas& c) {
  // The same upright sword is drawn twice under opposite tilts; the second lies over the first
  // where they cross.
  for (const float degrees : {45.0f, -45.0f}) {
    c.setTransform(degrees);
    c.line({48, 10}, {48, 70}, 8, kSteel);
    c.line({34, 70}, {62, 70}, 7, kGold);
    c.line({48, 72}, {48, 88}, 7, kLeather);
  }
  // Restores the unrotated state, so that whatever is drawn next on this canvas stands upright.
  c.setTransform(0);
}

// The game's own mark, also its desktop icon: a keep between two towers under a pennant.
void castle(Canvas& c) {
  const Colour stoneDark{0.46f, 0.44f, 0.41f};
  // Goes up the left side, along the battlements with a notch 6 deep from x = 16 to 22, and down
  // the right side. The second tower is the same shape moved 58 to the right.
  c.polygon({{8, 88}, {8, 24}, {16, 24}, {16, 30}, {22, 30}, {22, 24}, {30, 24}, {30, 88}}, kStone);
  c.polygon({{66, 88}, {66, 24}, {74, 24}, {74, 30}, {80, 30}, {80, 24}, {88, 24}, {88, 88}}, kStone);
  // Overlaps each tower by 2 pixels and is painted over them, so no gap opens between the walls.
  c.polygon({{28, 88}, {28, 40}, {36, 40}, {36, 46}, {44, 46}, {44, 40}, {52, 40}, {52, 46}, {60, 46}, {60, 40},
             {68, 40}, {68, 88}},
            kStone);
  c.polygon({{40, 88}, {40, 66}, {48, 58}, {56, 66}, {56, 88}}, kWoodDark, false);
  c.polygon({{16, 48}, {22, 48}, {22, 58}, {16, 58}}, stoneDark, false);
  c.polygon({{74, 48}, {80, 48}, {80, 58}, {74, 58}}, stoneDark, false);
  // The pole rises from the top of the keep's middle battlement at y = 40.
  c.line({48, 40}, {48, 8}, 3, kWoodDark);
  c.polygon({{50, 8}, {70, 14}, {50, 20}}, kRed);
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. A new icon needs a drawing function above and an entry here.
const std::vector<IconRecipe>& icons() {
  static const std::vector<IconRecipe> all{
      {"troop_swordsman", swordsman},
      {"troop_archer", archer},
      {"troop_spearman", spearman},
      {"troop_axeman", axeman},
      {"troop_lancer", lancer},
      {"troop_wizard", wizard},
      {"troop_crossbowman", crossbowman},
      {"troop_giant", giant},
      {"troop_berserker", berserker},
      {"troop_paladin", paladin},
      {"troop_halberdier", halberdier},
      {"troop_catapult", catapult},
      {"troop_battering_ram", batteringRam},
      {"gem", gem},
      {"bomb", bomb},
      {"lock", lock},
      {"check", check},
      {"next_star", nextStar},
      {"play", play},
      {"door", door},
      {"globe", globe},
      {"swords", swords},
      {"castle", castle},
  };
  return all;
}

}  // namespace sprites

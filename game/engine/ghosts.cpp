// The ghosts: one step of all four, each deciding from its four neighbouring
// cells and the player's (or the Ghost Start's) row and column, with the
// candidate list as fallback. The play loop calls GhostStep on its timer and
// tests collisions itself.
#include <string>

#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/engine/random.h"
#include "records/tiles.h"

namespace {

constexpr DirKey kNone = 0;
constexpr DirKey kUp = '8', kDown = '2', kLeft = '4', kRight = '6';
// Keeps a returning ghost on the Ghost Start cell.
constexpr DirKey kStay = '5';

// A decided direction does not use up a candidate, so a decision that keeps
// failing (a walled-in ghost, a blocked detour) would be retried for ever; the
// ghost stays on its cell for this step after this many tries.
constexpr int kMaxTries = 16;

constexpr uint8_t kGhostGlyph = 0xEA;

uint8_t Tile(int c, int r) { return MazeAt(GameState.PlayGrid, c, r); }

// Tiles every decision test passes: Floor, the start cells, pellets, keys and
// the bonus.
bool CommonPass(uint8_t t) {
  return t == TILE_FLOOR || (t >= TILE_PLAYER_START && t <= TILE_KEY_TWO) || t == TILE_BONUS;
}

// The decision tests, on the tile a ghost would aim at. They refuse walls, key
// walls, transporters, arrows, the random bonus and a one-way wall against the
// move. A cell outside the grid reads as a wall and fails.
bool PassesUp(uint8_t t) { return CommonPass(t) || (t >= TILE_ONEWAY_LEFT && t <= TILE_ONEWAY_UP); }
bool PassesDown(uint8_t t) {
  return CommonPass(t) || t == TILE_ONEWAY_LEFT || t == TILE_ONEWAY_RIGHT || t == TILE_ONEWAY_DOWN;
}
bool PassesRight(uint8_t t) {
  return CommonPass(t) || (t >= TILE_ONEWAY_RIGHT && t <= TILE_ONEWAY_DOWN);
}
bool PassesLeft(uint8_t t) {
  return CommonPass(t) || t == TILE_ONEWAY_LEFT || t == TILE_ONEWAY_UP || t == TILE_ONEWAY_DOWN;
}

// The move itself only refuses walls, key walls and the one-way wall against it.
bool MoveBlocked(DirKey d, uint8_t t) {
  if (TileIsWall(t) || TileIsKeyWall(t)) return true;
  switch (d) {
    case kDown: return t == TILE_ONEWAY_UP;
    case kLeft: return t == TILE_ONEWAY_RIGHT;
    case kRight: return t == TILE_ONEWAY_LEFT;
    case kUp: return t == TILE_ONEWAY_DOWN;
  }
  return true;
}

// A number below 100 greater than 50: 49 of the 100 values.
bool DrawAbove50() { return Random(100) > 50; }

// The neighbour tests of a ghost at (gx, gy).
struct Around {
  int gx, gy;
  bool up() const { return PassesUp(Tile(gx, gy - 1)); }
  bool down() const { return PassesDown(Tile(gx, gy + 1)); }
  bool left() const { return PassesLeft(Tile(gx - 1, gy)); }
  bool right() const { return PassesRight(Tile(gx + 1, gy)); }
};

// Chasing: towards the player at (px, py). Along a free row or column the ghost
// goes straight for him without a draw; the draws are made only when that is
// not possible.
DirKey ChaseDecision(const Around& a, int px, int py) {
  const int gx = a.gx, gy = a.gy;
  DirKey dir = kNone;
  if (px == gx) {
    if (py < gy && a.up()) return kUp;
    if (py > gy && a.down()) return kDown;
    // Sideways out of the column. When both sides pass, the left side wins:
    // the sides are tested right first and a later success replaces an
    // earlier one, as in the same-row case below.
    if (DrawAbove50()) {
      if (a.right()) dir = kRight;
      if (a.left()) dir = kLeft;
    }
  } else if (py == gy) {
    if (px > gx && a.right()) return kRight;
    if (px < gx && a.left()) return kLeft;
    if (DrawAbove50()) {
      if (a.up()) dir = kUp;
      if (a.down()) dir = kDown;
    }
  } else if (DrawAbove50()) {
    if (py < gy && a.up()) dir = kUp;
    if (py > gy && a.down()) dir = kDown;
  } else {
    if (px > gx && a.right()) dir = kRight;
    if (px < gx && a.left()) dir = kLeft;
  }
  return dir;
}

// Fleeing: away from the player at (px, py).
DirKey FleeDecision(const Around& a, int px, int py) {
  const int gx = a.gx, gy = a.gy;
  DirKey dir = kNone;
  if (py == gy) {
    if (px < gx && a.right()) dir = kRight;
    if (px > gx && a.left()) dir = kLeft;
  } else if (px == gx) {
    if (py < gy && a.down()) dir = kDown;
    if (py > gy && a.up()) dir = kUp;
  } else if (DrawAbove50()) {
    // Each later success replaces the earlier one.
    if (py > gy && a.up()) dir = kUp;
    if (py < gy && a.down()) dir = kDown;
    if (px < gx && a.right()) dir = kRight;
    if (px > gx && a.left()) dir = kLeft;
  } else {
    if (px < gx && a.right()) dir = kRight;
    if (px > gx && a.left()) dir = kLeft;
    if (py > gy && a.up()) dir = kUp;
    if (py < gy && a.down()) dir = kDown;
  }
  return dir;
}

// Steering home for a returning ghost; kNone when nothing was found (the
// decision made before then stands). Next to a blocked neighbour towards home
// the ghost tries to go round it, judging the diagonal cell with the right
// test on either side.
DirKey HomeDecision(const Around& a) {
  const int gx = a.gx, gy = a.gy;
  const int hx = GameState.GhostStart.col, hy = GameState.GhostStart.row;
  DirKey dir = kNone;
  if (hy == gy) {
    if (hx == gx && Tile(gx, gy) == TILE_GHOST_START) return kStay;
    if (hx > gx && a.right()) return kRight;
    if (hx < gx && a.left()) return kLeft;
    uint8_t r = Tile(gx + 1, gy), l = Tile(gx - 1, gy);
    if (hx > gx && (TileIsWall(r) || TileIsKeyWall(r) || r == TILE_ONEWAY_LEFT)) {
      if (PassesRight(Tile(gx + 1, gy - 1))) return kUp;
      if (PassesRight(Tile(gx + 1, gy + 1))) return kDown;
    } else if (hx < gx && (TileIsWall(l) || TileIsKeyWall(l) || l == TILE_ONEWAY_RIGHT)) {
      if (PassesRight(Tile(gx - 1, gy - 1))) return kUp;
      if (PassesRight(Tile(gx - 1, gy + 1))) return kDown;
    }
  } else if (hx == gx) {
    if (hy > gy && a.down()) return kDown;
    if (hy < gy && a.up()) return kUp;
  } else if (DrawAbove50()) {
    if (hy < gy && a.up()) dir = kUp;
    if (hy > gy && a.down()) dir = kDown;
    if (hx > gx && a.right()) dir = kRight;
    if (hx < gx && a.left()) dir = kLeft;
  } else {
    if (hx > gx && a.right()) dir = kRight;
    if (hx < gx && a.left()) dir = kLeft;
    if (hy < gy && a.up()) dir = kUp;
    if (hy > gy && a.down()) dir = kDown;
  }
  return dir;
}

// Applies d to (gx, gy); false when the move is blocked or d is no direction.
bool TryGhostMove(DirKey d, int& gx, int& gy) {
  if (d == kStay) return true;
  int dc = 0, dr = 0;
  switch (d) {
    case kUp: dr = -1; break;
    case kDown: dr = 1; break;
    case kLeft: dc = -1; break;
    case kRight: dc = 1; break;
    default: return false;
  }
  if (MoveBlocked(d, Tile(gx + dc, gy + dr))) return false;
  gx += dc;
  gy += dr;
  return true;
}

// One ghost's decision and move; returns the direction applied, or kNone when
// no try succeeded (the ghost stays).
DirKey MoveGhost(int g, int& gx, int& gy, double now) {
  const bool returning = GameState.GhostReturning[g];
  const DirKey candidates[5] = {GameState.LastGhostDir, kUp, kRight, kLeft, kDown};
  const int px = GameState.PlayerPos.col, py = GameState.PlayerPos.row;
  const GamePos trail = GameState.GhostTrail2;
  int tries = 0;
  for (int attempt = 0; attempt < kMaxTries; attempt++) {
    tries++;
    Around a{gx, gy};
    DirKey dir = GhostsFrightened(now) ? FleeDecision(a, px, py) : ChaseDecision(a, px, py);
    // Spacing: no step towards where the ghost handled before this one stood
    // (only the coordinate along the move counts).
    if ((dir == kDown && trail.row == gy + 1) || (dir == kLeft && trail.col == gx - 1) ||
        (dir == kRight && trail.col == gx + 1) || (dir == kUp && trail.row == gy - 1))
      dir = kNone;
    if (returning) {
      DirKey home = HomeDecision(a);
      if (home != kNone) dir = home;
    }
    if (dir == kNone)
      dir = tries <= 5 ? candidates[tries - 1] : kNone;
    else
      tries--;
    if (TryGhostMove(dir, gx, gy)) return dir;
  }
  return kNone;
}

void DrawGhost(int g, double now) {
  const GamePos pos = GameState.GhostPos[g];
  DoorGotoXY(pos.col, pos.row);
  const bool on_start = pos == GameState.GhostStart;
  const double power_end = GameState.PowerStart + GameState.PowerPelletSeconds;
  if (GameState.GhostReturning[g] && on_start) {
    // Parked while the power pellet lasts; home again once it is over.
    if (!(power_end > now)) GameState.GhostReturning[g] = false;
  }
  const std::string glyph(1, static_cast<char>(kGhostGlyph));
  if (!GameState.GhostReturning[g]) {
    int colour = GameState.GhostColour[g];
    if (GhostsFrightened(now)) colour = (power_end - 3 >= now) ? 1 : 9;
    DoorSend(Fg(colour) + glyph);
  } else if (!on_start) {
    DoorSend(Fg(8) + glyph);
  }
  // A returning ghost on the Ghost Start cell is not drawn: the cell keeps
  // showing its tile.
}

}  // namespace

void GhostStep() {
  Randomize();
  for (int g = 0; g < GHOST_COUNT; g++) {
    int gx = GameState.GhostPos[g].col, gy = GameState.GhostPos[g].row;
    // GhostTrail2 becomes where the ghost handled before this one stood
    // before its own step.
    GameState.GhostTrail2 = GameState.GhostTrail1;
    GameState.GhostTrail1 = {gx, gy};
    DrawCell(gx, gy);
    const double now = GameClock();
    DirKey applied = MoveGhost(g, gx, gy, now);
    GameState.GhostPos[g] = {gx, gy};
    if (applied != kNone && !GameState.GhostReturning[g]) GameState.LastGhostDir = applied;
    DrawGhost(g, now);
  }
}

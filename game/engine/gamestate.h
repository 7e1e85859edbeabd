#pragma once
// The game state: one global record that lives from level to level, the
// colour settings, the difficulty table and the game clock that all step
// timers use. The engine owns both records; the shell sets the game state to
// its start values once (GameStateStart) and afterwards reads Score/Level,
// sets Difficulty (SetDifficulty) and clears the four time-warning flags after
// each menu action. GameReset (game/shell/shell.h) puts every record of the
// game back, as a fresh process has them.
#include <cstdint>
#include <string>

#include "records/maze.h"

// A maze cell (column 1..77, row 1..21); (0,0) means "none".
struct GamePos {
  int col = 0;
  int row = 0;
  bool operator==(const GamePos&) const = default;
};

inline constexpr int GHOST_COUNT = 4;

// Direction keys of the numeric keypad; 0 = no direction.
using DirKey = char;

struct GameStateRecord {
  uint8_t Level = 1;       // 1-based level being played
  uint8_t Difficulty = 2;  // 1 Granny, 2 Normal, 3 Expert
  int16_t Lives = 5;
  int32_t Score = 0;
  int16_t PelletsLeft = 0;  // codes 6 and 7 still on the grid
  uint8_t Shots = 0;        // arrows carried
  bool KeyOneHeld = false, KeyTwoHeld = false;
  uint8_t GhostsKilled = 0;  // eaten or shot in this level
  bool Cursed = false;       // direction keys reversed
  bool OnTransporter = false;
  uint8_t TransporterPhase = 0;  // 0..6
  bool ShotLoaded = false, ShotFlying = false;
  GamePos ShotPos;
  DirKey ShotDir = 0;
  GamePos PlayerPos, PrevPos;  // PrevPos: cell repainted at the next loop turn
  GamePos PlayerStart, GhostStart;
  GamePos GhostPos[GHOST_COUNT];
  bool GhostReturning[GHOST_COUNT] = {false, false, false, false};
  int16_t GhostColour[GHOST_COUNT] = {9, 10, 13, 11};
  DirKey LastGhostDir = 0;  // 0 = none yet
  GamePos GhostTrail1, GhostTrail2;
  GamePos RandomBonusPos;  // (0,0) = none on the board
  uint8_t RandomBonusTicks = 0;
  // Game clock values (GameClock); 0 = never.
  double PowerStart = 0;
  double LastTransporterStep = 0, LastRandomBonusTick = 0;
  double LastShotStep = 0, LastGhostStep = 0;
  double GhostStepTenths = 2.5, PowerPelletSeconds = 12;
  double ShownMinutes = 0;  // whole minutes of the caller's time last shown
  bool WarnedFive = false, WarnedTwo = false, WarnedOne = false, WarnedOut = false;
  bool GameEnded = false;      // the main menu stops calling PlayLevel
  bool LeavePlayLoop = false;  // the loop returns after the key being handled
  bool GameRefused = false;    // a level start was refused
  bool MenuCovered = false;    // ... and left the main menu to be drawn whole
  // The last level this game started (0: none, a refused start plays none;
  // Level itself is back at 1 once the game has ended), and the identity
  // (CRC-32) of the level set its first level came from: the results file
  // records the games that were played.
  int16_t LevelReached = 0;
  uint32_t PlayedLevelSet = 0;
  // The grid of the level being played; eaten items and opened key walls
  // become Floor in it.
  MazeGrid PlayGrid{};
  std::string DifficultyName = "Normal";  // "Granny", "Normal" or "Expert"
  // Run by PlayLevel once a level has started (its number and the score it
  // starts with are set, a codeword's level too): the shell tells the other
  // nodes. Null: nothing runs.
  void (*LevelStarted)() = nullptr;
};

extern GameStateRecord GameState;

// The colour settings of the configuration file (read by the shell at
// start-up). Kept in the engine so that every engine screen links without the
// shell.
struct GameColorSettings {
  int HighliteColor = 15, TextColor = 11, PromptColor = 9, BarColor = 1;
};

extern GameColorSettings GameColors;

// ---- Difficulty table -------------------------------------------------------
struct DifficultyRow {
  const char* name;
  double ghostStepTenths;     // ghost step every 0.1 x this seconds
  double powerPelletSeconds;  // how long the ghosts stay frightened
  int ghostBonus;             // level bonus per ghost killed
  bool diagonals;             // diagonal moves allowed
};
// Indexed by difficulty 1..3 (entry 0 unused, a copy of Normal).
extern const DifficultyRow DifficultyTable[4];
// A difficulty byte from outside (saved game) mapped to 1..3; anything else is Normal.
int CheckedDifficulty(int d);
// Difficulty := d with the two timing values of its row (DifficultyName is
// kept by UpdateDifficultyName).
void SetDifficulty(int d);
// DifficultyName := the name of Difficulty's row (Normal for a byte outside 1..3).
void UpdateDifficultyName();

// Fixed step intervals, seconds.
inline constexpr double TransporterInterval = 0.3;
inline constexpr double RandomBonusTenths = 50;
inline constexpr double ShotStepTenths = 0.75;

// Every field of the game state at its start-of-program value (Difficulty
// Normal, an empty grid).
void GameStateStart();
// The end of a game: see gamestate.cpp for what is reset and what is kept.
void EndGame();

// ---- Game clock -------------------------------------------------------------
// Seconds on the monotonic clock plus 1e6.
// The step timers and the frightened period use it instead of the time of day:
// it never jumps back at midnight, and a stored 0 ("never") always lies far in
// the past, as a time of day of 0 did during the day.
double GameClock();
// Converts a game clock value to the platform's monotonic clock (for waits).
double GameClockToMono(double t);
// The ghosts are frightened while PowerStart + PowerPelletSeconds >= now
// (never while PowerStart is 0).
bool GhostsFrightened(double now);

#pragma once
// The game engine's routines: the play loop, moves and tile effects, ghosts,
// shots, drawing, end screens and the saved game. All of them work on the one
// GameState (gamestate.h) and the play grid, and send everything through the
// door kit. See README.md for which file holds which group.
#include <cstdint>
#include <string>

#include "game/engine/gamestate.h"
#include "platform/files.h"

// ---- Play loop (playloop.cpp) --------------------------------------------
// Plays one level of the game: level start, the loop, the end. The main menu
// calls it while GameEnded is false.
void PlayLevel();
// Time field of the status line and the time warnings (when the whole minutes
// left changed).
void TimeWarnings();
// After a pellet: when none are left, finishes the level (level-completed box,
// WaitForSpace) and returns true; PlayLevel then returns.
bool CheckLevelDone();
// Player against ghosts; true when PlayLevel must return (last life lost).
bool CollisionCheck();
// The loss of a life with its glyph sequence; true when the game is over.
bool LoseLife();
// One pass over the step timers; returns the earliest game clock value at which
// one of them can fire next (for the wait).
double TimerPass();
// A key that began with Esc: a cursor key as "8"/"2"/"6"/"4", or 0 (no key);
// a lone Esc runs the abort prompt.
uint8_t EscapeHandling();
// The "P" key.
void PauseGame();
// The bracketed message of row 22: BarColor/PromptColor/TextColor angle
// brackets around the text in HighliteColor.
std::string BracketText(const std::string& text);
// A play message of row 22: "[WARNING]" in red and light red, then the text
// in white.
std::string WarningText(const std::string& text);

// ---- Moves and tile effects (moves.cpp, effects.cpp, transporter.cpp) -----
// Offsets of a direction key "1".."9" (not "5"); false for any other key.
bool DirectionOffset(DirKey d, int& dc, int& dr);
void TryMove(DirKey d);
void OpenKeyWall(int k, DirKey d);
// The effect of the tile under the player; true when it finished the level.
bool ApplyTileEffect();
// Bonus and random bonus: 50..300 points, an extra life or the curse.
void RandomBonusEffect();
// Row 22 message of the bonus effects at (28,22).
void ShowBonusMessage(const std::string& text);
void TransporterStep();
void RandomBonusTick();

// ---- Ghosts (ghosts.cpp) --------------------------------------------------
void GhostStep();

// ---- Shots (shots.cpp) ----------------------------------------------------
void ToggleLoaded();
void FireShot(DirKey d);
void ShotStep();

// ---- Drawing (draw.cpp) ---------------------------------------------------
// fg(c) and bg(c): the door kit's colour sequences of PC colour c.
std::string Fg(int c);
std::string Bg(int c);
void DrawCell(int col, int row);
void DrawFrame();
void DrawMazeAndValues();
void DrawStatusRule();
void RepairDialogRows();
void DrawDifficultyLine();
// The player glyph fg(15) 0x01 at PlayerPos followed by a black foreground.
void DrawPlayer();
// The arrow field at (68,22): "Shots: nn" when arrows are carried, else the
// bare rule (nine 0xC4 in BarColor).
void DrawShotCount();

// ---- End screens and codeword (endscreens.cpp, codeword.cpp) -------------
void WaitForSpace();
void ShowGameOver();
void ShowLevelCompleted();
void ShowGameCompleted();
std::string MakeCodeword(int level, int difficulty);

// ---- Saved game (savedgame.cpp) and codeword entry (codeword.cpp) --------
int FindSavedGame();
void SavedGameMenu();
void EnterCodeword();
void SaveGamePrompt();

// ---- The caller's claim on his saved game (saveclaim.cpp) -----------------
inline constexpr const char* SAVE_CLAIM_FILE = "PLGRUSER.LCK";
// What the visit without the claim is told: at a game's start on row 20 as
// a refused start's warning, and on row 22 for the "S" key.
inline constexpr const char* CLAIMED_ELSEWHERE_START =
    " You are playing on another node too: this game cannot be saved";
inline constexpr const char* CLAIMED_ELSEWHERE_SAVE = " Not saved: you are playing on another node too";
struct SaveClaimRecord {
  ClaimFile Held;         // open while this visit holds the claim
  bool Unusable = false;  // the claims file was refused: saved games as ever
};
extern SaveClaimRecord SaveClaim;
// The claim's key of a caller: a 64-bit hash of his name upper-cased, as the
// saved-game look-up compares names.
uint64_t CallerClaimKey(const std::string& caller_name);
// Lets the claim go; the record at its start values.
void SaveClaimReset();
// Takes the claim for DoorSettings.UserName when this visit does not hold it
// yet; a refused claims file is noted once.
void TakeSaveClaim();
// Tries again when needed; true when this visit may load and save the
// caller's game (it holds the claim, or the claims file cannot be used).
bool SaveClaimHeld();

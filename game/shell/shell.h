#pragma once
// The game shell: start-up checks, configuration, main menu, high score file
// and screens, difficulty, instructions and the quit screen. The shell's own
// state is one record in state.cpp; the colour settings and DifficultyName are
// the engine's (game/engine/gamestate.h), which the shell fills at start-up.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/version.h"
#include "platform/files.h"
#include "records/league_row.h"
#include "records/presence.h"
#include "records/score_row.h"
#include "records/settings_file.h"

// ---- Shell state (state.cpp) ----------------------------------------------
// The date read once at start-up; a game that passes midnight keeps it.
struct ShellDate {
  uint16_t Year = 0, Month = 0, Day = 0, DayOfWeek = 0;
};

// Who else is playing in a game directory that several nodes share
// (presence.cpp): this door's own file, the others as last read, the news of
// the results file since this caller came in, and what the menu shows of it.
struct PresenceState {
  bool On = false;       // sharing on: this door's file is kept, the menu shows the others
  std::string OwnFile;   // "PLGR0012.WHO"
  int64_t NewsNext = 0;  // the results file's record the next look reads first
  std::vector<Presence> Others;  // the other nodes' callers, by node
  std::string News;              // the latest news, "" none
  bool Looked = false;           // the files have been read since the start
  bool Stale = false;            // a change was taken while the menu could not show it
  std::string Rows[5];           // what rows 19..23 of the caller's screen hold ("" nothing)
};

struct ShellStateRecord {
  uint8_t MenuSelection = 1;   // highlighted main-menu item, 1..5
  bool QuitRequested = false;  // ends the menu loop
  ShellDate Today;
  std::string MonthName;  // the current month's name on the score screens
  GameSettings Settings;  // "PLGR.INI", read at start-up (settings.cpp)
  PresenceState Presence;
};

extern ShellStateRecord ShellState;

// Every record of the game back to its start values, as a fresh process has
// them: the game state and colours (game/engine/gamestate.h), the shell's
// state, the level file closed and the generator's state 0. For the start of
// each test and fuzz run; the door calls it never, its process starts with
// them.
void GameReset();

inline constexpr const char* NODE_FILE_NAME = "PLGRUSE.FLG";

// The node file of a game directory that several nodes share: "PLGR" and the
// node number in at least four digits ("PLGR0012.FLG", "PLGR65535.FLG").
std::string SharedNodeFileName(int node);

// ---- Start-up checks (checks.cpp, config.cpp, settings.cpp) ------------------
// "PLGR.INI" into ShellState.Settings: a missing file means every default; one
// that cannot be read or is damaged leaves the SysOp a note and the defaults
// too; names it does not know are noted once. Never ends the program.
void ReadSettings();
// Each returns only when the start may go on; a refusal ends the program with
// exit code 0.
void CheckNodeInUse();
void ReadConfig();
void AskForceAnsi();
[[noreturn]] void CheckBaudRate(const std::string& bbs_name);

// ---- Main menu (title.cpp, menu.cpp) -----------------------------------------
void ShowTitleScreen();
void DrawMainMenu(const std::string& number, const std::string& name);
void DrawMenuBar(bool highlighted);
// After an Esc or NUL: may set QuitRequested or move MenuSelection; returns
// '8' or '2' when the key stands for up or down, 0 otherwise.
uint8_t HandleMenuEscape();
void MenuLoop();
// The five item texts, 20 characters each (index 1..5).
extern const char* const MenuItems[6];

// ---- Who else is playing (presence.cpp) ------------------------------------
// Only with sharing on; with it off none of these reads or writes anything.
// This door comes in: its own file written, the results file's games counted
// (the news begins after them), the game directory watched, the file removed
// again by an exit procedure before the node file is let go.
void PresenceEnter();
// This door's file anew: the level being played (0: none) and the score.
void PresenceWrite(int32_t level, int32_t score);
// Reads the others' files and the results file's new games; the status bar's
// count follows. True when what the menu shows has changed.
bool PresenceLook();
// The rows 19..23 as they should be now: the callers two to a row (rows
// 19..22), then the news line (row 23); "" for a row left empty.
std::vector<std::string> PresenceRowTexts();
// Sends the rows that differ from what the caller's screen holds; true when
// it sent any (the cursor is then elsewhere).
bool DrawPresenceRows();
// The main menu's screen was cleared and drawn anew: its rows hold nothing.
void PresenceMenuCleared();
// At the top of each pass of the menu loop: looks when something changed
// (or not yet at all) and draws the rows.
void PresenceShow();
// DoorReadKey's wake procedure while the menu waits (doorkit.h, WakeProc).
void PresenceMenuWake();
// Around "Play Game": each level's start writes this door's file (and looks
// at the others, for the status bar's count); the game's end writes it back
// to no level.
void PresenceGameBegins();
void PresenceGameEnded();

// ---- High score file (highscores.cpp) --------------------------------------
// The file's rows and tables are records/score_row.h's.
// Opens the file for reading and writing, creating it when it does not exist.
// A file that exists but cannot be opened, or holds fewer than 66 records, is
// a run-time error before anything is written.
void OpenHighScoreFile(RecFile& f);
void CreateHighScoreFile(RecFile& f);
ScoreRow ReadScoreRow(RecFile& f, int record);
void WriteScoreRow(RecFile& f, int record, const ScoreRow& row);
// The file in memory, for an update that is put in place in one step: the 66
// records, and after them whatever else the file holds when that is at most
// SCORE_TAIL_MAX bytes; a longer tail is not read, and an update drops it.
inline constexpr long SCORE_TAIL_MAX = 64 * 1024;
struct ScoreFileBytes {
  std::vector<uint8_t> bytes;  // at least 66 records
  long tail_dropped = 0;       // bytes past the records that an update leaves out
};
// Opens (creating) and checks the file as OpenHighScoreFile does, and reads
// it as ScoreFileBytes holds it.
ScoreFileBytes ReadScoreFile();
// Replaces the file with `file` in one step; a failure is a run-time error
// and leaves the old file as it was. A tail left out gets the SysOp a note.
void WriteScoreFile(const ScoreFileBytes& file);
ScoreRow ScoreRowAt(const ScoreFileBytes& file, int record);
void PutScoreRow(ScoreFileBytes& file, int record, const ScoreRow& row);
// Returns the row (1..11) where the row that stood in row 11 ended.
int SortScoreTable(ScoreFileBytes& file, int table);
// The finished game's entry in the tables, and, for a game that played a
// level, its record in the results file.
void RecordHighScore();
// The results file's record of the game just entered as `entry` (with the
// level it reached), appended under the update lock; `tables` has bit t-1 set
// for each table t that shows it. A failing append leaves the SysOp a note
// and nothing else.
void AppendGameResult(const ScoreRow& entry, uint8_t tables);
void RollMonthlyScores();

// ---- High score screens (scorescreens.cpp) ---------------------------------
void ShowHighScoresMenu();
void ShowMonthScores();
void ShowBestScores(int table);
void ShowMonthlyWinners();
void ClearScoreArea();
void DrawScoreRule();
void ShowPressAnyKey();
// A score with leading zeros to six digits (longer ones in full).
std::string ScoreText(int32_t score);

// ---- League table screen (leaguescreen.cpp) ----------------------------------
// Offered by the high score menu when a league is set up: the league tool's
// "PLGRLEAG.DAT" rows of this board's level set, ten at most.
void ShowLeagueScores();
// The most rows of the league table file the door reads (all level sets).
inline constexpr int LEAGUE_TABLE_READ_MAX = 2048;
struct LeagueTableRead {
  std::vector<LeagueRow> rows;  // of the level set asked for, in file order
  int64_t damaged = 0;          // rows skipped (another tag, a wrong CRC)
};
// The whole rows of `bytes` that belong to `level_set`, the first `max` of
// them; a cut row at the end is no row.
LeagueTableRead DecodeLeagueTable(std::span<const uint8_t> bytes, uint32_t level_set, size_t max);
// The file's first LEAGUE_TABLE_READ_MAX rows decoded. A missing file is an
// empty table; one that cannot be read, holds more rows or damaged ones is
// also named in a note for the SysOp.
LeagueTableRead ReadLeagueTable(uint32_t level_set, size_t max);

// ---- Difficulty, instructions, quit (difficulty.cpp, instructions.cpp, quit.cpp)
void ChangeDifficulty();
void ShowDifficultyName(int difficulty);
bool AskMore();
void ShowInstructions();
void ShowQuitScreen();

// ---- Small helpers (text.cpp) ----------------------------------------------
// The text without its control bytes (0-31). Names and difficulty texts from
// a damaged or hand-made file are shown in fixed fields to the caller and on
// the local screen; a CR, BS or ESC there would move the writing out of its
// field or send the caller's terminal a command.
std::string WithoutControls(const std::string& s);
// DoorReadKey, upper-cased.
uint8_t ReadKeyUpper();
// ESC "[" n "C": the cursor n columns forward.
std::string CursorForward(int n);
// The chevron groups around titles: Bar, Prompt, Text inwards and back.
std::string OpenChevrons();
std::string CloseChevrons();
// A value in brackets, the brackets in Bar and the value in Prompt.
std::string Bracketed(const std::string& value);
// The start of a score table's row, `indent` columns in: the bracketed
// position (two digits), two spaces, and the name in Highlite after two more.
std::string ScoreRowStart(int indent, int position, const std::string& name);

// Who else is playing, in a game directory that several nodes share: this
// door's own file beside its node file, the other doors' files and the
// results file's news read when the directory's watch reports a change, and
// the rows the main menu leaves free (19 to 23) that show them. With sharing
// off nothing here runs.
#include <algorithm>
#include <string>
#include <vector>

#include "common/common.h"
#include "common/cp437.h"
#include "doorkit/doorkit.h"
#include "game/engine/engine.h"
#include "game/shell/shell.h"
#include "platform/dirwatch.h"
#include "platform/files.h"
#include "platform/program.h"
#include "records/results_file.h"

namespace {

constexpr int kFirstRow = 19;        // the callers' rows 19..22, the news on 23
constexpr int kCallerRows = 4;
constexpr size_t kSlots = 2 * kCallerRows;
constexpr int kSlotWidth = 38;       // two to a row, 78 columns with their spaces
constexpr int kNewsWidth = 70;       // after " \xFE News: ": 79 columns, never the 80th
constexpr size_t kFilesMax = 4096;   // of the game directory's files, at most

PresenceState& P() { return ShellState.Presence; }

std::string WhoFileName(int node) { return "PLGR" + Zero_Pad(node, 4) + PRESENCE_SUFFIX; }

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The changes that count for the menu: another node's file or node file, or
// a game added to the results file. This door's own files and the update
// lock wake nobody.
bool Wanted(const std::string& name) {
  if (name == RESULTS_FILE) return true;
  if (name == P().OwnFile || name == SharedNodeFileName(DoorSettings.NodeNumber)) return false;
  return name.compare(0, 4, "PLGR") == 0 && (EndsWith(name, PRESENCE_SUFFIX) || EndsWith(name, ".FLG"));
}

void PresenceLeave() {
  watch_stop();
  if (!P().OwnFile.empty()) file_remove(P().OwnFile);
}

void LevelStarted() {
  PresenceWrite(GameState.Level, GameState.Score);
  // The status bar's count follows during play too, a level at a time.
  PresenceLook();
}

// The node a ".WHO" name is for ("PLGR0012.WHO"), 0 when it names none.
int NodeOfName(const std::string& name) {
  const size_t frame = 4 + std::string(PRESENCE_SUFFIX).size();  // "PLGR" and ".WHO"
  if (name.size() < frame + 4 || name.size() > frame + 5) return 0;
  const size_t digits = name.size() - frame;
  const std::string number = name.substr(4, digits);
  if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  const int node = std::stoi(number);
  return node >= 1 && node <= 65535 && WhoFileName(node) == name ? node : 0;
}

std::vector<Presence> ReadOthers() {
  std::vector<Presence> others;
  std::vector<std::string> names;
  if (file_list_dir(".", names, kFilesMax) != 0) return others;
  for (const std::string& name : names) {
    if (name.compare(0, 4, "PLGR") != 0 || !EndsWith(name, PRESENCE_SUFFIX)) continue;
    const int node = NodeOfName(name);
    if (node == 0 || node == DoorSettings.NodeNumber) continue;
    // A file left by a door that was killed counts only while a door of
    // that node holds its node file.
    if (!file_held(SharedNodeFileName(node))) continue;
    std::string bytes;
    if (file_read_all(name, bytes, PRESENCE_MAX_BYTES + 1) != 0) continue;
    const auto who = DecodePresence(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (who && who->node == node) others.push_back(*who);
  }
  std::sort(others.begin(), others.end(),
            [](const Presence& a, const Presence& b) { return a.node < b.node; });
  return others;
}

// The table a game entered that the news names: the best of all first.
std::string TableWord(uint8_t tables) {
  if (tables & 0x08) return "Overall";
  if (tables & 0x01) return "Expert";
  if (tables & 0x02) return "Normal";
  if (tables & 0x04) return "Granny";
  if (tables & 0x10) return "this month";
  return "";
}

std::string NewsOf(const GameResult& g) {
  // A door given no node number writes 0: no node is named then.
  std::string text = WithoutControls(g.name) + (g.node > 0 ? " on node " + Long_To_Str(g.node) : "") +
                     ": " + ScoreText(g.score) + " points, level " + Long_To_Str(g.level);
  const std::string table = TableWord(g.tables);
  if (!table.empty()) text += ", high score (" + table + ")";
  return text;
}

// The results file's games from NewsNext on: the latest of another node that
// scored becomes the news. A file cut back (replaced by hand) is read on from
// its new end; of a long run only the last RESULTS_READ_MAX are read.
void ReadNews() {
  RecFile f;
  if (rec_open(f, RESULTS_FILE, REC_READ) != 0) return;
  const int64_t count = ResultsFileCount(f);
  if (count < P().NewsNext) P().NewsNext = count;
  const int64_t from = std::max(P().NewsNext, count - static_cast<int64_t>(RESULTS_READ_MAX));
  // This door's own games carry the node as the results file has it: 0 for
  // a door that was given no node number.
  const uint16_t own = DoorSettings.NodeGiven ? static_cast<uint16_t>(DoorSettings.NodeNumber) : 0;
  ResultsRun run;
  if (from < count && ResultsFileRead(f, from, RESULTS_READ_MAX, run) == 0) {
    for (const GameResult& g : run.games) {
      if (g.node == own) continue;
      if (g.score > 0 || g.tables != 0) P().News = NewsOf(g);
    }
    P().NewsNext = run.next;
  }
  rec_close(f);
}

std::string Slot(const Presence& who) {
  const std::string bar = Fg(GameColors.BarColor), prompt = Fg(GameColors.PromptColor),
                    text = Fg(GameColors.TextColor);
  // "[   12] " and the name, then "Lv" with the level and the score, or
  // "in the menu"; a long level or score takes its room from the name.
  std::string tail, tail_plain;
  if (who.level > 0) {
    const std::string level = Pad_Left(Long_To_Str(who.level), 3), score = ScoreText(who.score);
    tail = text + "Lv" + prompt + level + " " + score;
    tail_plain = "Lv" + level + " " + score;
  } else {
    tail_plain = Pad_Right("in the menu", 12);
    tail = text + tail_plain;
  }
  const int room = std::max(0, kSlotWidth - 8 - 1 - static_cast<int>(tail_plain.size()));
  return bar + "[" + prompt + Pad_Left(Long_To_Str(who.node), 5) + bar + "] " +
         Fg(GameColors.HighliteColor) + Pad_Right(who.name.substr(0, static_cast<size_t>(room)), room) +
         " " + tail;
}

std::string MoreSlot(size_t more) {
  return Fg(GameColors.TextColor) + "and " + Long_To_Str(static_cast<int32_t>(more)) + " more";
}

}  // namespace

void PresenceEnter() {
  if (!ShellState.Settings.shared) return;
  PresenceState& p = P();
  p.On = true;
  p.OwnFile = WhoFileName(DoorSettings.NodeNumber);
  PresenceWrite(0, 0);
  RecFile f;
  if (rec_open(f, RESULTS_FILE, REC_READ) == 0) {
    p.NewsNext = ResultsFileCount(f);
    rec_close(f);
  }
  watch_start(Wanted);
  DoorConsole.CallersInGame = 1;
  // Runs before the kit's exit procedure lets the node file go.
  prog_add_exit_proc(PresenceLeave);
}

void PresenceWrite(int32_t level, int32_t score) {
  if (!P().On) return;
  Presence who;
  who.node = static_cast<uint16_t>(DoorSettings.NodeNumber);
  who.name = DoorSettings.UserName;
  who.level = level;
  who.score = score;
  if (file_replace(P().OwnFile, EncodePresence(who)) != 0) file_note_failure();
}

bool PresenceLook() {
  if (!P().On) return false;
  const std::vector<std::string> before = PresenceRowTexts();
  P().Others = ReadOthers();
  ReadNews();
  P().Looked = true;
  P().Stale = false;
  DoorConsole.CallersInGame = 1 + static_cast<int>(P().Others.size());
  return PresenceRowTexts() != before;
}

std::vector<std::string> PresenceRowTexts() {
  std::vector<std::string> rows(kCallerRows + 1);
  const std::vector<Presence>& others = P().Others;
  const size_t shown = others.size() > kSlots ? kSlots - 1 : others.size();
  std::vector<std::string> slots;
  for (size_t i = 0; i < shown; ++i) slots.push_back(Slot(others[i]));
  if (shown < others.size()) slots.push_back(MoreSlot(others.size() - shown));
  for (size_t i = 0; i < slots.size(); i += 2)
    rows[i / 2] = " " + slots[i] + (i + 1 < slots.size() ? " " + slots[i + 1] : "");
  if (!P().News.empty())
    rows[kCallerRows] = " " + Fg(GameColors.PromptColor) + CP_SMALL_SQUARE " " +
                        Fg(GameColors.HighliteColor) + "News: " + Fg(GameColors.TextColor) +
                        P().News.substr(0, kNewsWidth);
  return rows;
}

bool DrawPresenceRows() {
  const std::vector<std::string> rows = PresenceRowTexts();
  bool sent = false;
  for (int i = 0; i <= kCallerRows; ++i) {
    if (rows[static_cast<size_t>(i)] == P().Rows[i]) continue;
    DoorGotoXY(1, kFirstRow + i);
    if (!P().Rows[i].empty()) {
      DoorSend("\x1b[40m");
      DoorClrEol();
    }
    DoorSend(rows[static_cast<size_t>(i)]);
    P().Rows[i] = rows[static_cast<size_t>(i)];
    sent = true;
  }
  return sent;
}

void PresenceMenuCleared() {
  for (std::string& row : P().Rows) row.clear();
}

void PresenceShow() {
  if (!P().On) return;
  if (watch_take() || P().Stale || !P().Looked) PresenceLook();
  DrawPresenceRows();
}

void PresenceMenuWake() {
  if (!watch_take()) return;
  // The SysOp's chat holds the screen: the rows wait for the menu's next pass.
  if (DoorConsole.InChat) {
    P().Stale = true;
    return;
  }
  if (PresenceLook() && DrawPresenceRows()) DrawMenuBar(true);
}

void PresenceGameBegins() {
  if (P().On) GameState.LevelStarted = LevelStarted;
}

void PresenceGameEnded() {
  GameState.LevelStarted = nullptr;
  PresenceWrite(0, 0);
}

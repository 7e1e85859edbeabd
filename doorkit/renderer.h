#pragma once
// The local ANSI renderer as a machine: bytes in, cells of the console model
// out (renderer.cpp says which sequences it follows). The kit keeps one, for
// the SysOp's screen, inside renderer.cpp; InitRenderer and RenderLocal in
// doorkit.h drive it.
#include <cstdint>
#include <string>

// The sequence being read, the attributes it builds on, the saved cursor and
// the music settings.
struct Renderer {
  bool InEscape = false, AfterEsc = false;
  std::string Buffer;  // everything after the ESC, starting with "["
  bool Bold = false, Blink = false;
  int AnsiFg = 7;
  bool ResetSeen = false, OtherSeen = false, FgGiven = false, BgGiven = false;
  int SavedX = 0, SavedY = 0;
  int Octave = 4;
  double NoteLength = 0.25;  // fraction of a whole note
  double Articulation = 7.0 / 8;
  double QuarterMs = 500;
};
// A run's start: no sequence in progress, plain text, the music defaults (the
// last colour and the saved cursor stay).
void RenderStart(Renderer& r);
void RenderFeed(Renderer& r, uint8_t c);
// The kit's own renderer, to be read only: for checks that two ways of
// feeding it end in the same state.
const Renderer& RenderLocalState();

#pragma once
// The user level file "USERLVL.PLG": a plain sequence of 2789-byte level
// records, level n in record n - 1, no header. The number of levels is the
// number of whole records; bytes after the last whole record (a file cut short
// or grown by something else) are never read as a level and are kept as they
// are, until a save of the next new level writes over them.
//
// Each command opens the file at its start and closes it before it ends.
// A failing read, write, create or rename does not end the program, which
// would lose the working level: the command says so in the status area and
// leaves the file as it was (a save never truncates a file it cannot open, an
// erase removes its temporary file again), and the SysOp can try again. The
// erase is built so that a stop at any moment (a power cut) leaves either the
// old or the new "USERLVL.PLG" whole.

inline constexpr const char* USER_LEVEL_FILE = "USERLVL.PLG";
inline constexpr const char* USER_LEVEL_TEMP = "$~PLGR.TMP";

// F2: writes the working level as level 1 of a new file, or asks for a level
// number (the next new level offered) and writes it there.
void Save_Level();
// F3: asks for a level number and makes that record the working level.
void Load_Level();
// F4: asks for a level number and a confirmation, then replaces the file by a
// copy without that record, which keeps the file's mode and, where allowed,
// its owner; a symbolic link stays, and the file it leads to is replaced.
void Erase_Level();

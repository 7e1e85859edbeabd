#pragma once
// pgleague, the league tool of a game directory (the current directory, or
// the one --dir names, which becomes the current directory):
//   pgleague keygen   make this board's key pair: the secret key into the
//                     file league_key names (never over an existing file),
//                     the public key printed for the members list
//   pgleague export   this board's finished games since the last export as
//                     signed packets into the outbound box (on the hub, into
//                     every other member's box)
//   pgleague import   every packet of the inbound box checked, merged and
//                     moved into done/ or refused/ (the reason on standard
//                     error), then the league table written; the hub sends
//                     each packet it merged on to every member but its origin
//   pgleague show     the league table, this board's level set first
// The settings come from the game directory's "PLGR.INI". Exit status: 0 the
// command ran (packets refused or not), 1 it could not run (the settings,
// the members list, the key or a file of the game directory unusable), 2 a
// bad command line.
#include <string>
#include <vector>

// Program entry: runs the whole program and returns its exit code.
int PgLeagueMain(int argc, char** argv);

// The program without its standard streams: `args` without the program name;
// what it prints goes to `out`, its notes and error lines to `err`.
int PgLeagueRun(const std::vector<std::string>& args, std::string& out, std::string& err);

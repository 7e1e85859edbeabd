// The options every program answers: --help, --version and the refusal of an
// argument it does not take.
#include <string>
#include <vector>

#include "common/common.h"
#include "common/version.h"
#include "platform/program.h"

// The loop stops at the first argument that produces an answer, so "--help --bad" gives the usage
// and status 0, while "--bad --help" gives the refusal and status 2 if takes rejects "--bad".
OptionAnswer Standard_Options(const std::vector<std::string>& args, const std::string& program,
                              const std::string& usage, ArgumentFilter takes) {
  OptionAnswer a;
  for (size_t i = 0; i < args.size() && !a.answered; ++i) {
    const std::string& arg = args[i];
    // Both names are compared before takes is asked, so a program's filter cannot claim them.
    if (arg == "--help") {
      a = {true, 0, usage, ""};
    } else if (arg == "--version") {
      a = {true, 0, program + " (Pelgrim) " + PELGRIM_VERSION + "\n", ""};
    } else if (!takes(arg)) {
      const std::string what = !arg.empty() && arg[0] == '-' ? "unknown option" : "unexpected argument";
      a = {true, 2, "", program + ": " + what + " \"" + arg + "\"\nTry \"" + program + " --help\".\n"};
    }
  }
  return a;
}

void Answer_Standard_Options(int argc, char** argv, const std::string& program, const std::string& usage,
                             ArgumentFilter takes) {
  std::vector<std::string> args;
  // A null entry becomes an empty text, because building a std::string from a null pointer is
  // undefined.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  const OptionAnswer a = Standard_Options(args, program, usage, takes);
  if (!a.answered) return;
  prog_write_stdout(a.out);
  prog_write_stderr(a.err);
  prog_halt(a.exit_code);
}

/*
 * Runs the setup program's entry point under the test backend with at most one command-line
 * argument.
 */
#include "setup_fixture.h"

#include <vector>

#include "setup/setup.h"
#include "support/command_line.h"

int RunSetup(const std::string& arg) {
  CommandLine line("pgsetup",
                   arg.empty() ? std::vector<std::string>() : std::vector<std::string>{arg});
  return tb_run([&] { Setup_Main(line.argc(), line.argv()); });
}

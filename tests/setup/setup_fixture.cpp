/*
 * Moves whole files as raw bytes and runs Setup_Main under the test backend, so a test can place a
 * file, run the program and compare what it left.
 */
#include "setup_fixture.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "setup/setup.h"

std::string ReadFileBytes(const std::string& name) {
  // A file that cannot be opened reads as an empty string, just like an empty file.
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int RunSetup(const std::string& arg) {
  std::string prog = "pgsetup", a = arg;
  // argv points into prog and a, which must outlive the run; the closing null is not counted, so
  // argc is 1 or 2.
  std::vector<char*> argv{prog.data()};
  if (!a.empty()) argv.push_back(a.data());
  argv.push_back(nullptr);
  return tb_run([&] { Setup_Main(static_cast<int>(argv.size() - 1), argv.data()); });
}

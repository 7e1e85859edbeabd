#pragma once
// A command line for a program's entry routine or exec: the program name and
// its arguments, kept alive with the argv array that points into them.
#include <string>
#include <vector>

class CommandLine {
 public:
  CommandLine(const std::string& program, const std::vector<std::string>& args)
      : words_(1, program) {
    words_.insert(words_.end(), args.begin(), args.end());
    for (std::string& w : words_) argv_.push_back(w.data());
    argv_.push_back(nullptr);
  }
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return argv_.data(); }  // ends with a null pointer

 private:
  std::vector<std::string> words_;
  std::vector<char*> argv_;
};

// tolvactl run again as a child process, for one terminal of a fleet: its
// standard output and error come back whole, its standard input is empty
// (a question it asks gets no answer), and its exit status is kept.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tolvactl {

struct ChildOutcome {
  int status = 0;  // the exit status; 1 too when the program did not start
  std::string out;
  std::string err;
};

// This program's own file.
std::filesystem::path OwnProgram();

// Runs `program` with `arguments` (UTF-8 words) and waits for it to end.
// Safe to call from several threads at once: no child inherits another's
// pipes.
ChildOutcome RunChild(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments);

}  // namespace tolvactl

// tolva-sim: runs simulated terminals until SIGINT, SIGTERM or SIGHUP, the
// deletion of its ready file, or the end of its lifetime.
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

#include "tolvasim/options.h"
#include "tolvasim/terminal.h"

namespace {

// Written beside and renamed, so a reader polling for the file sees all of it.
bool WriteReadyFile(const std::string& file, const std::string& lines) {
  const std::string temporary = file + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << lines;
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, file, error);
  return !error;
}

// Returns once a stop signal arrives, the ready file is gone or the lifetime
// is over.
void WaitForStop(const sigset_t& stop_signals, const tolvasim::CommandLine& line) {
  const auto start = std::chrono::steady_clock::now();
  const bool watching = !line.ready_file.empty() || line.lifetime_s > 0;
  if (!watching) {
    int received = 0;
    sigwait(&stop_signals, &received);
    return;
  }
  const timespec tick{0, 100'000'000};
  for (;;) {
    if (sigtimedwait(&stop_signals, nullptr, &tick) >= 0) return;
    if (!line.ready_file.empty() && !std::filesystem::exists(line.ready_file)) return;
    if (line.lifetime_s > 0 &&
        std::chrono::steady_clock::now() - start >= std::chrono::seconds(line.lifetime_s)) {
      std::cerr << "tolva-sim: lifetime of " << line.lifetime_s << " s is over\n";
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Blocked before any link thread starts, so only the wait below sees them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // A host that vanishes mid-send must not end the simulator.
  signal(SIGPIPE, SIG_IGN);

  tolvasim::CommandLine command_line;
  try {
    command_line = tolvasim::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::cerr << "tolva-sim: " << error.what() << '\n';
    return 2;
  }
  if (command_line.show_help) {
    std::cout << command_line.help;
    return 0;
  }

  std::vector<std::unique_ptr<tolvasim::Terminal>> terminals;
  try {
    for (tolvasim::TerminalOptions& options : command_line.terminals) {
      terminals.push_back(tolvasim::Terminal::Start(std::move(options)));
    }
  } catch (const std::exception& error) {
    std::cerr << "tolva-sim: " << error.what() << '\n';
    return 1;
  }
  // One line per terminal, in the order given; whoever started us waits for them.
  std::string ready;
  for (const auto& terminal : terminals) ready += terminal->ReadyLine() + '\n';
  if (!command_line.ready_file.empty() && !WriteReadyFile(command_line.ready_file, ready)) {
    std::cerr << "tolva-sim: cannot write " << command_line.ready_file << '\n';
    return 1;
  }
  std::cout << ready << std::flush;

  WaitForStop(stop_signals, command_line);

  int status = 0;
  for (auto& terminal : terminals) {
    try {
      terminal->Stop();
    } catch (const std::exception& error) {
      std::cerr << "tolva-sim: " << error.what() << '\n';
      status = 1;
    }
  }
  return status;
}

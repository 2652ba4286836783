// tolva-sim: runs simulated terminals until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

#include "tolvasim/options.h"
#include "tolvasim/terminal.h"

int main(int argc, char** argv) {
  // Blocked before any link thread starts, so only sigwait below sees them.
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
  for (const auto& terminal : terminals) std::cout << terminal->ReadyLine() << '\n';
  std::cout.flush();

  int received = 0;
  sigwait(&stop_signals, &received);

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

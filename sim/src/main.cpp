// tolva-sim: runs simulated terminals until a stop signal (stop_signal.h), the
// deletion of its ready file, or the end of its lifetime; writes and reads
// their states when asked to through request files.
#include <tolvasim/options.h>
#include <tolvasim/terminal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "handlers/names/glyph_picture.h"
#include "src/stop_signal.h"

namespace {

// Written beside and renamed, so a reader polling for the file sees all of it.
bool WriteWhole(const std::string& file, const std::string& lines) {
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

using StateFiles = std::vector<std::optional<std::filesystem::path>>;

// Writes each terminal's state to its file; the request file goes only once
// all of them are written, so whoever waits for it to vanish reads them whole.
void ServeSaveRequest(const std::string& request,
                      const std::vector<std::unique_ptr<tolvasim::Terminal>>& terminals,
                      const StateFiles& files) {
  for (size_t i = 0; i < terminals.size(); ++i) {
    if (!files[i]) continue;
    try {
      tolvasim::SaveState(terminals[i]->Snapshot(), *files[i]);
    } catch (const std::exception& error) {
      std::cerr << "tolva-sim: " << error.what() << '\n';
    }
  }
  std::error_code ignored;
  std::filesystem::remove(request, ignored);
}

// Replaces each terminal's state with its file's; as above, the request file
// goes once all of them are in place.
void ServeLoadRequest(const std::string& request,
                      const std::vector<std::unique_ptr<tolvasim::Terminal>>& terminals,
                      const StateFiles& files) {
  for (size_t i = 0; i < terminals.size(); ++i) {
    if (!files[i]) continue;
    try {
      tolvasim::TerminalState loaded = tolvasim::LoadState(*files[i]);
      terminals[i]->Update([&](tolvasim::TerminalState& state) { state = std::move(loaded); });
    } catch (const std::exception& error) {
      std::cerr << "tolva-sim: " << error.what() << '\n';
    }
  }
  std::error_code ignored;
  std::filesystem::remove(request, ignored);
}

// Returns once a stop signal arrives, the ready file is gone or the lifetime
// is over; serves save and load requests meanwhile.
void WaitForStop(const tolvasim::CommandLine& line,
                 const std::vector<std::unique_ptr<tolvasim::Terminal>>& terminals,
                 const StateFiles& files) {
  const auto start = std::chrono::steady_clock::now();
  const bool watching = !line.ready_file.empty() || line.lifetime_s > 0 ||
                        !line.save_request_file.empty() || !line.load_request_file.empty();
  if (!watching) {
    tolvasim::WaitForStopSignal(std::chrono::milliseconds(-1));
    return;
  }
  // Short: a parent under wine waits on these files between its exchanges.
  for (;;) {
    if (tolvasim::WaitForStopSignal(std::chrono::milliseconds(10))) return;
    if (!line.ready_file.empty() && !std::filesystem::exists(line.ready_file)) return;
    if (!line.save_request_file.empty() && std::filesystem::exists(line.save_request_file)) {
      ServeSaveRequest(line.save_request_file, terminals, files);
    }
    if (!line.load_request_file.empty() && std::filesystem::exists(line.load_request_file)) {
      ServeLoadRequest(line.load_request_file, terminals, files);
    }
    if (line.lifetime_s > 0 &&
        std::chrono::steady_clock::now() - start >= std::chrono::seconds(line.lifetime_s)) {
      std::cerr << "tolva-sim: lifetime of " << line.lifetime_s << " s is over\n";
      return;
    }
  }
}

// The status first, then the file complete by rename, as the ready file.
void WriteStoppedFile(const std::string& file, int status) {
  if (!file.empty() && !WriteWhole(file, std::to_string(status) + "\n")) {
    std::cerr << "tolva-sim: cannot write " << file << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Before any link thread starts, so only the wait below sees them.
  tolvasim::CatchStopSignals();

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

  tolvasim::names::SetPictureFolder(command_line.glyph_pictures);
  std::vector<std::unique_ptr<tolvasim::Terminal>> terminals;
  StateFiles state_files;
  try {
    std::shared_ptr<tolvasim::CaptureFile> capture;
    if (!command_line.pcap_file.empty()) {
      capture = tolvasim::CaptureFile::Create(command_line.pcap_file);
    }
    for (tolvasim::TerminalOptions& options : command_line.terminals) {
      options.capture = capture;
      state_files.push_back(options.state_file);
      terminals.push_back(tolvasim::Terminal::Start(std::move(options)));
    }
  } catch (const std::exception& error) {
    std::cerr << "tolva-sim: " << error.what() << '\n';
    terminals.clear();
    WriteStoppedFile(command_line.stopped_file, 1);
    return 1;
  }
  // One line per terminal, in the order given; whoever started us waits for them.
  std::string ready;
  for (const auto& terminal : terminals) ready += terminal->ReadyLine() + '\n';
  if (!command_line.ready_file.empty() && !WriteWhole(command_line.ready_file, ready)) {
    std::cerr << "tolva-sim: cannot write " << command_line.ready_file << '\n';
    terminals.clear();
    WriteStoppedFile(command_line.stopped_file, 1);
    return 1;
  }
  std::cout << ready << std::flush;

  WaitForStop(command_line, terminals, state_files);

  int status = 0;
  for (auto& terminal : terminals) {
    try {
      terminal->Stop();
    } catch (const std::exception& error) {
      std::cerr << "tolva-sim: " << error.what() << '\n';
      status = 1;
    }
  }
  WriteStoppedFile(command_line.stopped_file, status);
  return status;
}

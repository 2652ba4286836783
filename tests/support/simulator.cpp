#include "support/simulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include "support/simulator_launch.h"

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// Bounds on waits for the simulator; generous for a loaded machine.
constexpr auto kRequestWait = std::chrono::seconds(10);
constexpr auto kPoll = std::chrono::milliseconds(5);

// Without the simulator nothing here can run: say why once, for all tests.
class SimulatorPresent : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!SimulatorFound()) {
      GTEST_SKIP() << "no native simulator at " << SimulatorProgram()
                   << ": build the linux preset first";
    }
  }
};
[[maybe_unused]] ::testing::Environment* const kSimulatorPresent =
    ::testing::AddGlobalTestEnvironment(new SimulatorPresent);

// Before any test runs, however the program was started.
[[maybe_unused]] const bool kOnLoopback = (KeepLinksOnLoopback(), true);

std::string UnixTemporaryRoot() {
  const char* chosen = std::getenv("TMPDIR");
  return chosen && chosen[0] == '/' ? chosen : "/tmp";
}

// A folder of this terminal's own, named as the simulator names it.
std::string MakeDirectory() {
  static const uint32_t run = std::random_device{}();
  static std::atomic<uint32_t> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string unix_path =
        UnixTemporaryRoot() + "/tolva-e2e-" + std::to_string(run) + "-" + std::to_string(counter++);
    if (std::filesystem::create_directory(Local(unix_path))) return unix_path;
  }
  throw std::runtime_error("cannot make a folder under " + UnixTemporaryRoot());
}

std::string StateFile(const std::string& directory) { return directory + "/state.json"; }
std::string SaveRequest(const std::string& directory) { return directory + "/save-request"; }
std::string LoadRequest(const std::string& directory) { return directory + "/load-request"; }

// Asks the simulator through a request file and waits until it has done it:
// it deletes the file then.
void Request(const std::filesystem::path& request) {
  std::ofstream{request};
  const auto deadline = Clock::now() + kRequestWait;
  while (std::filesystem::exists(request)) {
    if (Clock::now() > deadline) {
      throw std::runtime_error("the simulator left " + request.string() + " undone");
    }
    std::this_thread::sleep_for(kPoll);
  }
}

}  // namespace

SimFlags SimFlags::With(const std::vector<std::string>& more) const {
  SimFlags flags = *this;
  flags.words_.insert(flags.words_.end(), more.begin(), more.end());
  return flags;
}

SimFlags Family(int family, uint32_t version) {
  return {"--type", std::to_string(family), "--version", std::to_string(version)};
}

std::unique_ptr<Terminal> StartTerminal(const SimFlags& flags, const json& state) {
  std::unique_ptr<Terminal> terminal(new Terminal);
  terminal->directory_ = MakeDirectory();
  json prepared = state.is_object() ? state : json::object();
  if (!prepared.contains("identity")) prepared["identity"] = {{"family", 3}, {"version", "0x312"}};
  std::ofstream(Local(StateFile(terminal->directory_))) << prepared.dump();

  const std::string& directory = terminal->directory_;
  std::vector<std::string> arguments = flags.Words();
  arguments.insert(arguments.end(),
                   {"--state", StateFile(directory), "--save-request", SaveRequest(directory),
                    "--load-request", LoadRequest(directory)});
  try {
    terminal->child_ = LaunchSimulator(arguments, terminal->directory_);
  } catch (const std::exception&) {
    std::error_code ignored;
    std::filesystem::remove_all(Local(terminal->directory_), ignored);
    throw;
  }
  terminal->ready_ = terminal->child_->Ready();
  return terminal;
}

json Terminal::State() {
  if (!child_) throw std::runtime_error("the terminal has stopped");
  // Gone first, so that a state the simulator failed to write is not taken
  // for an old one.
  std::filesystem::remove(Local(StateFile(directory_)));
  Request(Local(SaveRequest(directory_)));
  std::ifstream in(Local(StateFile(directory_)));
  return json::parse(in);
}

void Terminal::SetState(const json& state) {
  if (!child_) throw std::runtime_error("the terminal has stopped");
  std::ofstream(Local(StateFile(directory_))) << state.dump();
  Request(Local(LoadRequest(directory_)));
}

void Terminal::Stop() {
  if (!child_) return;
  std::string problem;
  const int status = child_->Stop(problem);
  child_.reset();
  if (!problem.empty()) {
    ADD_FAILURE() << "tolva-sim: " << problem;
  } else if (status != 0) {
    ADD_FAILURE() << "tolva-sim ended with status " << status;
  }
  std::error_code ignored;
  std::filesystem::remove_all(Local(directory_), ignored);
}

Terminal::~Terminal() { Stop(); }

SimFile::SimFile(const std::string& name, const std::string& bytes)
    : path_(MakeDirectory() + "/" + name) {
  std::ofstream(Local(path_), std::ios::binary) << bytes;
}

SimFile::~SimFile() {
  std::error_code ignored;
  std::filesystem::remove_all(Local(path_).parent_path(), ignored);
}

std::vector<std::string> OnRelay(uint16_t relay_port, const std::string& device) {
  return {"--relay", "127.0.0.1:" + std::to_string(relay_port), "--device-id", device};
}

namespace {

// Shards of one test program run side by side, and under wine their ports
// are links in the one prefix they share: each shard takes its ports 32
// numbers above the shard before it.
int ShardPortOffset() {
  const char* index = std::getenv("GTEST_SHARD_INDEX");
  return index == nullptr ? 0 : 32 * std::atoi(index);
}

}  // namespace

SerialPort::SerialPort(int number)
    : number_(number + ShardPortOffset()), link_(SerialLinkPath(number_)) {
  // A link left by a simulator that did not stop cleanly would lead somewhere.
  std::error_code ignored;
  std::filesystem::remove(Local(link_), ignored);
}

SerialPort::~SerialPort() {
  std::error_code ignored;
  std::filesystem::remove(Local(link_), ignored);
}

std::vector<std::string> SerialPort::PtyFlags() const { return {"--pty", "--pty-link", link_}; }

std::vector<std::string> SerialPort::PushPtyFlags() const {
  return {"--push-pty", "--push-pty-link", link_};
}

}  // namespace testing_support

// The tolva-sim program as tests and tolvactl start it: its flags, state
// file, ready lines and ways of stopping.
#include <gtest/gtest.h>
#include <tolvasim/sim_process.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace tolvasim {
namespace {

using nlohmann::json;

// The process id keeps test processes that run at the same time from sharing a file.
std::filesystem::path TempFile(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("tolva-sim-" + std::to_string(getpid()) + "-" + name);
}

// Returns once the expected number of ready lines has been read, so a test may use the ports and
// paths at once. Launch throws if the program ends before that.
std::unique_ptr<SimProcess> RunSimulator(const std::vector<std::string>& arguments, int ready = 1) {
  return SimProcess::Launch(TOLVA_SIM_PROGRAM, arguments, ready);
}

TEST(Program, LoadsTheStateLetsFlagsOverrideItAndSavesItOnStop) {
  const auto file = TempFile("state.json");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // program starts.
  std::ofstream(file) << R"({"identity": {"family": 9, "version": 3},
                             "link": {"key": 5}, "bells": [{"hour": 8}]})";
  auto process =
      RunSimulator({"--state", file.string(), "--save", "--type", "2", "--version", "7"});
  EXPECT_EQ(process->First().kind, "tcp");
  EXPECT_EQ(process->First().host, "127.0.0.1");
  EXPECT_NE(process->First().port, 0);
  // The state is saved on the way out, so the file may be read only after Stop has returned.
  EXPECT_EQ(process->Stop(), 0);

  std::ifstream saved(file);
  const json state = json::parse(saved);
  // Family and version come from the flags, giving 7 above 0x0100, or 0x00070100. The key and the
  // bells were not overridden and must come through from the file.
  EXPECT_EQ(state.at("identity").at("family"), 2);
  EXPECT_EQ(state.at("identity").at("code"), "0x00070100");
  EXPECT_EQ(state.at("link").at("key"), 5);
  EXPECT_EQ(state.at("bells"), json::parse(R"([{"hour": 8}])"));
  std::filesystem::remove(file);
}

TEST(Program, SeveralTerminalsPrintOneReadyLineEachInOrder) {
  // The ready count must match the number of terminals, or Launch would return before all lines
  // had been read.
  auto process = RunSimulator({"--terminal", "--type 3 --tcp 127.0.0.1:0", "--terminal", "--pty",
                               "--terminal", "--code 0x2912 --tcp 127.0.0.1:0"},
                              3);
  ASSERT_EQ(process->Ready().size(), 3u);
  EXPECT_EQ(process->Ready()[0].kind, "tcp");
  EXPECT_EQ(process->Ready()[1].kind, "pty");
  EXPECT_TRUE(std::filesystem::exists(process->Ready()[1].path));
  EXPECT_EQ(process->Ready()[2].kind, "tcp");
  // Both asked for port 0, so the system picks the ports, and two listeners open at once on one
  // address must differ.
  EXPECT_NE(process->Ready()[0].port, process->Ready()[2].port);
}

TEST(Program, StopsWhenItsReadyFileIsDeleted) {
  const auto ready_file = TempFile("ready");
  auto process = RunSimulator({"--ready-file", ready_file.string()});
  std::ifstream in(ready_file);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(ParseReadyLine(line)->port, process->First().port);
  // A wait of 0 only asks whether the program has ended. It must still be running here, or the
  // exit below would prove nothing about deleting the file.
  EXPECT_FALSE(process->WaitForExit(0));
  std::filesystem::remove(ready_file);
  EXPECT_EQ(process->WaitForExit(10000), 0);
}

TEST(Program, WritesTheStateOnRequestWhileItRuns) {
  const auto file = TempFile("requested-state.json");
  const auto request = TempFile("save-request");
  std::ofstream(file) << R"({"identity": {"family": 8}, "device": {"door": 2}})";
  auto process = RunSimulator({"--state", file.string(), "--save-request", request.string()});
  // With the original gone, a state file found later can only have been written by the running
  // program. It is removed again at the end of each round for the same reason.
  std::filesystem::remove(file);
  // A second round shows that the program goes on watching for requests after serving one.
  for (int round = 0; round < 2; ++round) {
    std::ofstream{request};
    // Bounded: the simulator looks for the request many times a second.
    for (int wait = 0; wait < 1000 && std::filesystem::exists(request); ++wait) {
      // This is also the pause between looks: up to 1000 waits of 10 ms, about 10 seconds in all,
      // with a failure noted if the program exits meanwhile.
      EXPECT_FALSE(process->WaitForExit(10));
    }
    // The program deletes the request once it has been served, so its absence is the sign that the
    // state file can be read.
    ASSERT_FALSE(std::filesystem::exists(request));
    std::ifstream saved(file);
    const json state = json::parse(saved);
    EXPECT_EQ(state.at("identity").at("family"), 8);
    EXPECT_EQ(state.at("device").at("door"), 2);
    std::filesystem::remove(file);
  }
  EXPECT_EQ(process->Stop(), 0);
  EXPECT_FALSE(std::filesystem::exists(file));  // no --save: nothing written on exit
}

// Creates the request file and waits (bounded) for the simulator to delete it.
bool Request(const std::filesystem::path& request, SimProcess& process) {
  std::ofstream{request};
  for (int wait = 0; wait < 1000 && std::filesystem::exists(request); ++wait) {
    // An early exit means nobody will serve the request, so the wait ends at once with false
    // instead of running its full 10 seconds.
    if (process.WaitForExit(10)) return false;
  }
  return !std::filesystem::exists(request);
}

TEST(Program, ReadsTheStateAgainOnRequestWhileItRuns) {
  const auto file = TempFile("reloaded-state.json");
  const auto save = TempFile("reload-save-request");
  const auto load = TempFile("load-request");
  std::ofstream(file) << R"({"identity": {"family": 8}, "device": {"door": 2}})";
  auto process = RunSimulator(
      {"--state", file.string(), "--save-request", save.string(), "--load-request", load.string()});
  // The program is ready and has already loaded door 2, so door 3 can reach it only through the
  // load request.
  std::ofstream(file) << R"({"identity": {"family": 8}, "device": {"door": 3}})";
  ASSERT_TRUE(Request(load, *process));
  // Removed between loading and saving, so the door 3 read below comes from the program's memory
  // and not from the file written above.
  std::filesystem::remove(file);
  ASSERT_TRUE(Request(save, *process));
  std::ifstream saved(file);
  EXPECT_EQ(json::parse(saved).at("device").at("door"), 3);
  EXPECT_EQ(process->Stop(), 0);
  std::filesystem::remove(file);
}

TEST(Program, WritesItsExitStatusOnceStopped) {
  const auto stopped = TempFile("stopped");
  auto process = RunSimulator({"--pty", "--stopped-file", stopped.string()});
  // The file must not exist while the program runs, because its appearance is what tells a watcher
  // that the program has stopped. Its first line is the exit status as text.
  EXPECT_FALSE(std::filesystem::exists(stopped));
  EXPECT_EQ(process->Stop(), 0);
  std::ifstream in(stopped);
  std::string status;
  std::getline(in, status);
  EXPECT_EQ(status, "0");
  std::filesystem::remove(stopped);
}

TEST(Program, APtyLinkLeadsToThePseudoTerminalWhileItRuns) {
  const auto link = TempFile("com5");
  auto process = RunSimulator({"--pty", "--pty-link", link.string()});
  EXPECT_EQ(std::filesystem::read_symlink(link), process->First().path);
  EXPECT_EQ(process->Stop(), 0);
  // is_symlink looks at the link itself. exists would follow it and also answer false for a link
  // left pointing at a pseudo terminal that is gone.
  EXPECT_FALSE(std::filesystem::is_symlink(link));
}

TEST(Program, BadFlagsEndItBeforeItIsReady) {
  // None of these prints a ready line, so the launcher reports the early end as an exception. An
  // unreadable state file counts as much as a malformed flag.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--type", "5", "--version", "1"},
                                             {"--state", "/nonexistent/state.json"},
                                             {"--tcp", "127.0.0.1:1", "--key", "x"}}) {
    EXPECT_THROW(RunSimulator(bad), std::runtime_error) << bad[0];
  }
}

}  // namespace
}  // namespace tolvasim

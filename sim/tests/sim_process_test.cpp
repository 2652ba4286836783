#include <gtest/gtest.h>
#include <tolvasim/sim_process.h>

namespace tolvasim {
namespace {

TEST(ReadyLine, EachKindTakenApart) {
  const auto tcp = ParseReadyLine("ready tcp 127.0.0.1:40123");
  ASSERT_TRUE(tcp);
  EXPECT_EQ(tcp->kind, "tcp");
  EXPECT_EQ(tcp->host, "127.0.0.1");
  EXPECT_EQ(tcp->port, 40123);

  const auto pty = ParseReadyLine("ready pty /dev/pts/7");
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->path, "/dev/pts/7");

  const auto relay = ParseReadyLine("ready relay 127.0.0.1:7000 device 1a2b");
  ASSERT_TRUE(relay);
  EXPECT_EQ(relay->host, "127.0.0.1");
  EXPECT_EQ(relay->port, 7000);
  EXPECT_EQ(relay->device, "1a2b");
}

TEST(ReadyLine, OtherLinesAreNotReady) {
  // Each line lacks a part or has a wrong one: a port above 65535, an empty host, an unknown kind,
  // or a relay without its device.
  for (const char* line : {"", "ready", "ready tcp", "ready tcp 127.0.0.1", "ready tcp host:99999",
                           "ready tcp :5", "steady tcp 127.0.0.1:5", "ready udp 127.0.0.1:5",
                           "ready relay 127.0.0.1:7000", "ready relay 127.0.0.1:7000 dev 1"}) {
    EXPECT_FALSE(ParseReadyLine(line)) << line;
  }
}

// A stand-in program: the launcher only cares about what it prints and when.
std::unique_ptr<SimProcess> Shell(const std::string& script, int ready_count = 1,
                                  int timeout_ms = 10000) {
  return SimProcess::Launch("/bin/sh", {"-c", script}, ready_count, timeout_ms);
}

TEST(SimProcess, WaitsForEveryReadyLineAndStopsTheChild) {
  auto process = Shell(
      "echo starting; echo 'ready tcp 127.0.0.1:5005'; echo 'ready pty /dev/pts/3'; exec sleep 60",
      2);
  ASSERT_EQ(process->Ready().size(), 2u);
  EXPECT_EQ(process->First().port, 5005);
  EXPECT_EQ(process->Ready()[1].path, "/dev/pts/3");
  // An end by signal is reported as 128 plus its number, here SIGTERM, 15, so 143. The second call
  // finds the child gone and must repeat the same status.
  EXPECT_EQ(process->Stop(), 128 + 15);
  EXPECT_EQ(process->Stop(), 128 + 15);
}

TEST(SimProcess, AChildThatEndsOrStaysSilentIsAnError) {
  EXPECT_THROW(Shell("echo 'no ready line'; exit 3"), std::runtime_error);
  // The 200 ms limit keeps the silent child from holding up the test.
  EXPECT_THROW(Shell("exec sleep 60", 1, 200), std::runtime_error);
  EXPECT_THROW(SimProcess::Launch("/nonexistent/tolva-sim", {}), std::runtime_error);
}

}  // namespace
}  // namespace tolvasim

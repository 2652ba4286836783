// Serial links over a pseudo-terminal that the in-process terminal creates.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "api_fixture.h"

namespace tvlink::testing {
namespace {

namespace fs = std::filesystem;

// Maps serial port 3 to the terminal's pty through TOLVA_SERIAL_PATTERN.
class ApiSerial : public ::testing::Test {
 protected:
  // Tests call this themselves instead of using SetUp, because each chooses its own key and faults
  // before the terminal starts.
  void Start(const ListenOptions& options = {}) {
    terminal_ = ListenPty(options, TestHandler());
    ASSERT_TRUE(terminal_);
    // The process id keeps test processes running at the same time out of each other's directory.
    // A leftover tty3 is removed first, because create_symlink throws if the name exists.
    dir_ = fs::temp_directory_path() / ("tvlink-serial-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    fs::remove(dir_ / "tty3");
    fs::create_symlink(terminal_->Where(), dir_ / "tty3");
    // Port 3 turns {n} into 3, which gives the path of the tty3 link made above.
    setenv("TOLVA_SERIAL_PATTERN", (dir_.string() + "/tty{n}").c_str(), 1);
  }
  // The environment belongs to the whole process, so both variables are cleared here or the next
  // test would inherit them.
  void TearDown() override {
    unsetenv("TOLVA_SERIAL_PATTERN");
    unsetenv("TVLINK_DEFAULT_LINK");
    terminal_.reset();
    fs::remove_all(dir_);
  }
  std::unique_ptr<TerminalListener> terminal_;
  fs::path dir_;
};

TEST_F(ApiSerial, OpensThroughThePortPattern) {
  Start();
  // The serial open takes no machine number: the link belongs to the machine selected beforehand.
  tvlink_select_machine(31);
  ASSERT_EQ(tvlink_open_serial(3, 0), 1);
  uint32_t value = 0;
  ASSERT_TRUE(Exchange(kIdentify, 0, value));
  EXPECT_EQ(value, kIdentification);
  tvlink_close();
  // Only tty3 was created, so the pattern leads port 4 to a path that does not exist.
  EXPECT_EQ(tvlink_open_serial(4, 0), 0) << "no such device";
  EXPECT_EQ(tvlink_open_serial(0, 0), 0);
}

TEST_F(ApiSerial, ANewHostOpensTheLineAgain) {
  ListenOptions options;
  options.key = 5;
  Start(options);
  tvlink_select_machine(32);
  // The refused host must leave the line usable, as the next open uses the same pty and the same
  // running terminal.
  EXPECT_EQ(tvlink_open_serial(3, 4), 0) << "wrong key";
  ASSERT_EQ(tvlink_open_serial(3, 5), 1);
  uint32_t value = 0;
  EXPECT_TRUE(Exchange(kEcho, 1, value));
  tvlink_close();
  ASSERT_EQ(tvlink_open_serial(3, 5), 1);
  EXPECT_TRUE(Exchange(kEcho, 2, value));
  EXPECT_EQ(value, 2u);
  tvlink_close();
}

TEST_F(ApiSerial, DamagedPacketsAreSentAgain) {
  ListenOptions options;
  options.faults.corrupt_packet = 0;  // the reply to the first command
  Start(options);
  tvlink_select_machine(33);
  ASSERT_EQ(tvlink_open_serial(3, 0), 1);
  uint32_t value = 0;
  // The exchange can only succeed if the reply is sent a second time. The same fault on TCP makes
  // the receive fail.
  ASSERT_TRUE(Exchange(kIdentify, 0, value));
  EXPECT_EQ(value, kIdentification);
  tvlink_close();
}

TEST_F(ApiSerial, BlockWithADamagedSegmentArrivesWhole) {
  ListenOptions options;
  options.faults.corrupt_packet = 3;  // reply, then segments 0, 1, [2], ...
  Start(options);
  tvlink_select_machine(34);
  ASSERT_EQ(tvlink_open_serial(3, 0), 1);
  uint32_t value = 0;
  ASSERT_TRUE(Exchange(kGiveBlock, 40000, value));
  std::vector<uint8_t> block(40000);
  ASSERT_EQ(tvlink_receive_block(block.data(), 40000, 5000), 1);
  // Comparing the whole pattern catches a segment that is missing, repeated or put in the wrong
  // place.
  EXPECT_TRUE(block == Pattern(40000));
  tvlink_close();
}

TEST_F(ApiSerial, DefaultLinkIsTheConfiguredDevice) {
  Start();
  // The variable takes either a device path, as here, or "serial:3", which goes through the port
  // pattern.
  setenv("TVLINK_DEFAULT_LINK", terminal_->Where().c_str(), 1);
  tvlink_select_machine(35);
  ASSERT_EQ(tvlink_open_default_link(-1, 1, 0, 1, nullptr, 0), 1);
  uint32_t value = 0;
  EXPECT_TRUE(Exchange(kIdentify, 0, value));
  tvlink_close();
  setenv("TVLINK_DEFAULT_LINK", "serial:3", 1);
  ASSERT_EQ(tvlink_open_default_link(-1, 1, 0, 1, nullptr, 0), 1);
  EXPECT_TRUE(Exchange(kIdentify, 0, value));
  tvlink_close();
}

}  // namespace
}  // namespace tvlink::testing

// Host and terminal sessions back to back in memory: the handshake and the
// sequence-number rules, without sockets.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "host/host_session.h"
#include "memory_link.h"
#include "terminal/terminal_session.h"

namespace tvlink {
namespace {

using std::chrono::milliseconds;

struct Sessions {
  std::unique_ptr<HostSession> host;
  std::unique_ptr<TerminalSession> terminal;
};

Sessions MakeSessions(const ListenOptions& options = {}, LinkTraits traits = {}) {
  auto [a, b] = MakeMemoryPair({traits});
  return {std::make_unique<HostSession>(std::move(a)),
          std::make_unique<TerminalSession>(std::move(b), options)};
}

// Opens both ends; the terminal side runs `script` after it opened.
class Running {
 public:
  // The host opens on the calling thread while the terminal opens on its own, as each handshake
  // waits for the other side. The constructor returns once the host has its status. If the
  // terminal fails to open, the script is skipped.
  Running(Sessions& s, std::function<void(TerminalSession&)> script) {
    thread_ = std::thread([&s, script] {
      if (s.terminal->Open(Deadline::In(std::chrono::seconds(5)))) script(*s.terminal);
    });
    status_ = s.host->Open(0, Deadline::In(std::chrono::seconds(5)));
  }
  // Waits for the script to end. The sessions and whatever the script captures by reference must
  // be declared before this object, so that they outlive the thread.
  ~Running() { thread_.join(); }
  OpenStatus status() const { return status_; }

 private:
  std::thread thread_;
  OpenStatus status_;
};

// Runs the handshake for equal, different and absent keys, and checks the result at both ends.
TEST(Session, KeyDecidesWhetherTheLinkOpens) {
  struct Case {
    uint32_t terminal_key;
    uint32_t host_key;
    OpenStatus expected;
  };
  const Case cases[] = {
      {0, 0, OpenStatus::kOk},
      {0, 77, OpenStatus::kKeyRefused},  // a keyed host wants the terminal to prove the key
      {1234, 1234, OpenStatus::kOk},
      {1234, 1233, OpenStatus::kKeyRefused},
      {1234, 0, OpenStatus::kKeyRefused},
      {0xFFFFFFFF, 0xFFFFFFFF, OpenStatus::kOk},
  };
  for (const Case& c : cases) {
    ListenOptions options;
    options.key = c.terminal_key;
    Sessions s = MakeSessions(options);
    // Both Opens block on each other's packets, so one has to run on another thread.
    auto terminal_opened = std::async(std::launch::async, [&] {
      return s.terminal->Open(Deadline::In(std::chrono::seconds(5)));
    });
    EXPECT_EQ(s.host->Open(c.host_key, Deadline::In(std::chrono::seconds(5))), c.expected)
        << c.terminal_key << " / " << c.host_key;
    // Closes the pair, so a terminal still in its handshake fails at once instead of sitting out
    // the 5 seconds.
    if (c.expected != OpenStatus::kOk) s.host->Shutdown();  // as the library drops a failed link
    // A keyless terminal welcomes the host before the host decides.
    EXPECT_EQ(terminal_opened.get(), c.expected == OpenStatus::kOk || c.terminal_key == 0);
  }
}

// Sets an environment variable for one scope.
class ScopedSetting {
 public:
  ScopedSetting(const char* name, const char* value) : name_(name) { Set(value); }
  ~ScopedSetting() { Set(""); }

 private:
  void Set(const char* value) {
#ifdef _WIN32
    _putenv_s(name_, value);
#else
    // The 1 replaces a value that is already set; without it setenv would leave that one in place.
    setenv(name_, value, 1);
#endif
  }
  // Only the pointer is kept, so the name must outlive this object, as a string literal does.
  const char* name_;
};

TEST(Session, KeyedHostTakesAKeylessTerminalOnlyWhenAllowed) {
  // Declared before the sessions, so the setting is in force for both opens and is cleared after
  // the sessions are gone.
  ScopedSetting allow("TVLINK_ALLOW_KEYLESS", "1");
  Sessions s = MakeSessions();
  auto terminal_opened = std::async(
      std::launch::async, [&] { return s.terminal->Open(Deadline::In(std::chrono::seconds(5))); });
  EXPECT_EQ(s.host->Open(77, Deadline::In(std::chrono::seconds(5))), OpenStatus::kOk);
  EXPECT_FALSE(s.host->Channel().Sealed()) << "a keyless link stays clear";
  EXPECT_TRUE(terminal_opened.get());
}

// The proof works both ways. The terminal holds 1234 and lets the host's proof for 4321 pass, yet
// the host still refuses because the terminal cannot prove 4321 itself.
TEST(Session, ImpostorThatWelcomesAnyProofIsRefused) {
  ListenOptions options;
  options.key = 1234;  // the impostor's own guess
  options.faults.accept_any_proof = true;
  Sessions s = MakeSessions(options);
  auto terminal_opened = std::async(
      std::launch::async, [&] { return s.terminal->Open(Deadline::In(std::chrono::seconds(5))); });
  EXPECT_EQ(s.host->Open(4321, Deadline::In(std::chrono::seconds(5))), OpenStatus::kKeyRefused);
  s.host->Shutdown();
  // Either result is fine for the terminal; this just waits for its thread to finish.
  terminal_opened.get();
}

// Takes a command, a block and a reply through a sealed link of each kind. The 10000-byte block is
// larger than the 4096-byte segment size, so it also covers sealing over several packets.
TEST(Session, KeyedLinkIsSealedOnStreamsAndSerialLines) {
  for (const bool reliable : {true, false}) {
    ListenOptions options;
    options.key = 99;
    Sessions s = MakeSessions(options, {.reliable = reliable, .segment_bytes = 4096});
    std::thread terminal([&] {
      ASSERT_TRUE(s.terminal->Open(Deadline::In(std::chrono::seconds(5))));
      Command c;
      ASSERT_TRUE(s.terminal->ReceiveCommand(c, 5000));
      std::vector<uint8_t> block(10000);
      ASSERT_TRUE(s.terminal->ReceiveBlock(block, 5000));
      // Sends back the last byte of the block. The host set it to 42 among 3s, so the reply shows
      // that the block was opened right to its end.
      s.terminal->SendReply(1, block[9999]);
    });
    ASSERT_EQ(s.host->Open(99, Deadline::In(std::chrono::seconds(5))), OpenStatus::kOk);
    EXPECT_TRUE(s.host->Channel().Sealed());
    ASSERT_TRUE(s.host->SendCommand(0x102, 0, 0, 5000));
    std::vector<uint8_t> block(10000, 3);
    block[9999] = 42;
    ASSERT_TRUE(s.host->SendBlock(block));
    uint16_t word = 0;
    uint32_t value = 0;
    ASSERT_TRUE(s.host->ReceiveReply(word, value, 5000)) << reliable;
    EXPECT_EQ(value, 42u);
    terminal.join();
  }
}

// The first reply is held back until the host has stopped waiting for it. The host must then pass
// over 111, which belongs to the earlier command, and return 222.
TEST(Session, LateReplyToATimedOutCommandIsNotTakenForTheNext) {
  Sessions s = MakeSessions();
  std::promise<void> host_gave_up;
  Running run(s, [&](TerminalSession& t) {
    Command c;
    ASSERT_TRUE(t.ReceiveCommand(c, 5000));
    host_gave_up.get_future().wait();
    ASSERT_TRUE(t.SendReply(1, 111));  // answers the first command, too late
    ASSERT_TRUE(t.ReceiveCommand(c, 5000));
    ASSERT_TRUE(t.SendReply(1, 222));
  });
  ASSERT_EQ(run.status(), OpenStatus::kOk);
  uint16_t word = 0;
  uint32_t value = 0;
  ASSERT_TRUE(s.host->SendCommand(0x108, 1, 0, 5000));
  // The terminal sends nothing before the promise below is set, so this times out however the
  // threads are scheduled.
  EXPECT_FALSE(s.host->ReceiveReply(word, value, 50));
  host_gave_up.set_value();
  ASSERT_TRUE(s.host->SendCommand(0x108, 2, 0, 5000));
  ASSERT_TRUE(s.host->ReceiveReply(word, value, 5000));
  EXPECT_EQ(value, 222u);
}

// Each receive uses up one transfer even when it fails, so the three receives line up with the
// three sends: short data, short block, then data where a block is wanted.
TEST(Session, ReceivesAskForAnExactSize) {
  Sessions s = MakeSessions();
  Running run(s, [](TerminalSession& t) {
    Command c;
    ASSERT_TRUE(t.ReceiveCommand(c, 5000));
    const std::vector<uint8_t> four(4, 9), ten(10, 7);
    t.SendData(four);
    t.SendBlock(ten);
    t.SendData(four);
  });
  ASSERT_EQ(run.status(), OpenStatus::kOk);
  ASSERT_TRUE(s.host->SendCommand(0x10E, 0, 4, 5000));
  std::vector<uint8_t> eight(8, 0xEE), twelve(12, 0xEE);
  EXPECT_FALSE(s.host->ReceiveData(eight, 5000));     // 4 bytes came
  EXPECT_FALSE(s.host->ReceiveBlock(twelve, 5000));   // a 10-byte block came
  EXPECT_EQ(twelve, std::vector<uint8_t>(12, 0xEE));  // and nothing of it was copied
  // Four bytes is just what the terminal sent, so the size fits and only the kind of packet is
  // wrong.
  std::vector<uint8_t> block_wanted(4);
  EXPECT_FALSE(s.host->ReceiveBlock(block_wanted, 5000));  // data, not a block
}

TEST(Session, SilentTerminalFailsTheReceiveWithinItsTimeOut) {
  Sessions s = MakeSessions();
  std::promise<void> done;
  Running run(s, [&](TerminalSession& t) {
    Command c;
    t.ReceiveCommand(c, 5000);
    // Keeps the terminal alive and its link open, so the host sees silence and not a closed link.
    done.get_future().wait();  // never answers
  });
  ASSERT_TRUE(s.host->SendCommand(0x52, 1, 0, 5000));
  uint16_t word;
  uint32_t value;
  const auto start = Clock::now();
  EXPECT_FALSE(s.host->ReceiveReply(word, value, 100));
  const auto waited = Clock::now() - start;
  // The lower bound shows that the receive really waited; the upper one leaves room for a slow
  // machine but stays far below the 5 seconds used elsewhere.
  EXPECT_GE(waited, milliseconds(100));
  EXPECT_LT(waited, milliseconds(2000));
  // Must be set before run leaves scope, because its destructor joins the script that waits for
  // this.
  done.set_value();
}

// A command that arrives during the data phase makes ReceiveData fail, but it is not lost: the
// next ReceiveCommand returns it.
TEST(Session, ANewCommandEndsTheTerminalsWaitForData) {
  Sessions s = MakeSessions();
  std::promise<bool> data_received;
  std::promise<Command> next_command;
  Running run(s, [&](TerminalSession& t) {
    Command c;
    ASSERT_TRUE(t.ReceiveCommand(c, 5000));
    std::vector<uint8_t> four(4);
    data_received.set_value(t.ReceiveData(four, 5000));
    ASSERT_TRUE(t.ReceiveCommand(c, 5000));
    next_command.set_value(c);
  });
  ASSERT_TRUE(s.host->SendCommand(0x10F, 0, 4, 5000));
  // The host gives up on the data phase and sends the next command instead.
  ASSERT_TRUE(s.host->SendCommand(0x52, 1, 0, 5000));
  // Blocks until the terminal has given its result, false here because a command came where four
  // data bytes were due.
  EXPECT_FALSE(data_received.get_future().get());
  const Command c = next_command.get_future().get();
  EXPECT_EQ(c.code, 0x52);
  EXPECT_EQ(c.sub_code, 1);
}

TEST(Session, DataAndBlocksFromTheHostCarryTheCommand) {
  Sessions s = MakeSessions();
  Running run(s, [](TerminalSession& t) {
    Command c;
    ASSERT_TRUE(t.ReceiveCommand(c, 5000));
    // The sizes match what the host sends below, since a receive asks for an exact size.
    std::vector<uint8_t> data(3), block(70000);
    ASSERT_TRUE(t.ReceiveData(data, 5000));
    ASSERT_TRUE(t.ReceiveBlock(block, 5000));
    uint32_t sum = 0;
    for (uint8_t b : data) sum += b;
    for (uint8_t b : block) sum += b;
    // The sum covers each byte of both transfers: 1 + 2 + 3 from the data and 70000 ones from the
    // block, so a missing segment would show in the reply.
    t.SendReply(1, sum);
  });
  ASSERT_TRUE(s.host->SendCommand(0x102, 0, 0, 5000));
  const std::vector<uint8_t> data = {1, 2, 3};
  const std::vector<uint8_t> block(70000, 1);  // two segments
  ASSERT_TRUE(s.host->SendData(data));
  ASSERT_TRUE(s.host->SendBlock(block));
  uint16_t word;
  uint32_t value;
  ASSERT_TRUE(s.host->ReceiveReply(word, value, 5000));
  EXPECT_EQ(value, 6u + 70000u);
}

}  // namespace
}  // namespace tvlink

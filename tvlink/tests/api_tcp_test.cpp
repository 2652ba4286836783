// The exported operations over TCP on loopback, against in-process terminals.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "api_fixture.h"

namespace tvlink::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(ApiTcp, OpensIdentifiesAndCloses) {
  auto terminal = StartTcpTerminal();
  ASSERT_TRUE(terminal);
  // Opening also makes the machine current on this thread, so the exchange needs no select call.
  ASSERT_NE(OpenTcp(1, terminal->Port()), 0);
  uint32_t value = 0;
  ASSERT_TRUE(Exchange(kIdentify, 0, value));
  EXPECT_EQ(value, kIdentification);
  EXPECT_EQ(tvlink_close(), 1);
  EXPECT_EQ(tvlink_send_command(kIdentify, 1, 0, 1000), 0) << "no link after close";
  EXPECT_EQ(tvlink_close(), 1) << "closing again is harmless";
}

TEST(ApiTcp, RefusedCommandGivesResultWordZero) {
  auto terminal = StartTcpTerminal();
  ASSERT_NE(OpenTcp(1, terminal->Port()), 0);
  // Starting at 7 proves that the zero checked below came from the reply.
  uint16_t word = 7;
  uint32_t value = 7;
  ASSERT_EQ(tvlink_send_command(0x110, 0, 0, 5000), 1);
  // A refusal is still a complete reply: the receive succeeds, and only the result word tells that
  // the command was not carried out.
  ASSERT_EQ(tvlink_receive_reply(&word, &value, 5000), 1);
  EXPECT_EQ(word, 0);
  CloseMachine(1);
}

TEST(ApiTcp, OpenFailsWhenNothingListens) {
  auto terminal = StartTcpTerminal();
  // Read before the reset, since the terminal is the only source of the port number.
  const uint16_t port = terminal->Port();
  terminal.reset();  // the port is free again, and nothing listens on it
  EXPECT_EQ(OpenTcp(1, port), 0);
  EXPECT_EQ(tvlink_send_command(kIdentify, 1, 0, 1000), 0);
}

TEST(ApiTcp, KeyMustMatch) {
  ListenOptions options;
  options.key = 424242;
  auto terminal = StartTcpTerminal(options);
  uint32_t value = 0;
  // Tries no key, a key one too low and a negative one. After each refusal the send must fail too,
  // which shows that no half-open link stays behind.
  for (int32_t wrong : {0, 424241, -1}) {
    EXPECT_EQ(OpenTcp(2, terminal->Port(), wrong), 0) << wrong;
    EXPECT_EQ(tvlink_send_command(kIdentify, 1, 0, 1000), 0) << "no link left after " << wrong;
  }
  ASSERT_NE(OpenTcp(2, terminal->Port(), 424242), 0);
  EXPECT_TRUE(Exchange(kIdentify, 0, value));
  CloseMachine(2);
}

TEST(ApiTcp, SilentTerminalFailsWithinTheTimeOut) {
  ListenOptions options;
  // The count leaves out the opening packets: with 0 the link still opens, and the silence begins
  // at the first reply.
  options.faults.silent_after_packets = 0;
  auto terminal = StartTcpTerminal(options);
  ASSERT_NE(OpenTcp(3, terminal->Port()), 0);
  ASSERT_EQ(tvlink_send_command(kIdentify, 1, 0, 5000), 1);
  uint16_t word;
  uint32_t value;
  const auto start = Clock::now();
  EXPECT_EQ(tvlink_receive_reply(&word, &value, 200), 0);
  const auto waited = Clock::now() - start;
  // The lower bound shows that the receive really waited its 200 ms. The upper one is loose so
  // that a busy machine does not fail the test.
  EXPECT_GE(waited, milliseconds(200));
  EXPECT_LT(waited, milliseconds(3000));
  CloseMachine(3);
}

TEST(ApiTcp, LateReplyIsNotTakenByTheNextCommand) {
  ListenOptions options;
  options.faults.reply_delay_ms = 300;
  auto terminal = StartTcpTerminal(options);
  ASSERT_NE(OpenTcp(4, terminal->Port()), 0);
  uint32_t value = 0;
  EXPECT_FALSE(Exchange(kIdentify, 0, value, 100));  // its reply comes 200 ms too late
  // The late identify reply can arrive while this echo is awaited. Taking it would give the
  // identification value instead of 77.
  ASSERT_TRUE(Exchange(kEcho, 77, value, 3000));
  EXPECT_EQ(value, 77u);
  CloseMachine(4);
}

TEST(ApiTcp, TwoThreadsRunExchangesOnTwoMachinesAtOnce) {
  auto first = StartTcpTerminal();
  auto second = StartTcpTerminal();
  // Both threads count failures here, so the counter is atomic, and it is checked after the joins.
  std::atomic<int> failures{0};
  // The bases are 100000 apart and i stays below 300, so the two threads never expect the same
  // echo. A reply that crossed links would show as a wrong value.
  auto run = [&](int32_t machine, uint16_t port, uint32_t base) {
    if (!OpenTcp(machine, port)) {
      ++failures;
      return;
    }
    for (uint32_t i = 0; i < 300; ++i) {
      uint32_t value = 0;
      // Every other exchange carries a block, so packets of both links overlap.
      if (i % 2) {
        // Odd rounds ask for 1001 to 1299 bytes, a new size each time, so a block left from an
        // earlier round could not pass.
        std::vector<uint8_t> block(1000 + i);
        if (!Exchange(kGiveBlock, uint32_t(block.size()), value) ||
            !tvlink_receive_block(block.data(), int32_t(block.size()), 5000) ||
            block != Pattern(block.size())) {
          ++failures;
        }
      } else if (!Exchange(kEcho, base + i, value) || value != base + i) {
        ++failures;
      }
    }
    // Closes this thread's own machine, as the selection is kept per thread.
    tvlink_close();
  };
  std::thread a(run, 11, first->Port(), 100000);
  std::thread b(run, 12, second->Port(), 200000);
  a.join();
  b.join();
  EXPECT_EQ(failures, 0);
}

TEST(ApiTcp, CurrentMachineIsPerThread) {
  auto terminal = StartTcpTerminal();
  ASSERT_NE(OpenTcp(21, terminal->Port()), 0);
  std::thread other([] {
    // This thread selected nothing: machine 21 is not current here.
    EXPECT_EQ(tvlink_send_command(kIdentify, 1, 0, 1000), 0);
    // Selecting is enough to use a link that another thread opened.
    tvlink_select_machine(21);
    uint32_t value = 0;
    EXPECT_TRUE(Exchange(kEcho, 5, value));
  });
  // Joining first keeps the two threads from using machine 21 at the same time.
  other.join();
  uint32_t value = 0;
  // No select is needed here: the other thread's choice did not alter this one's.
  EXPECT_TRUE(Exchange(kEcho, 6, value));
  EXPECT_EQ(value, 6u);
  CloseMachine(21);
}

// Runs jobs one at a time on a thread of its own that lives between them,
// so that what the thread remembers of its lookups is in play.
class Worker {
 public:
  Worker() : thread_([this] { Serve(); }) {}
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    ready_.notify_one();
    thread_.join();
  }
  bool Run(const std::function<bool()>& job) {
    std::promise<bool> done;
    std::future<bool> result = done.get_future();
    {
      std::lock_guard lock(mutex_);
      job_ = [&] { done.set_value(job()); };
    }
    ready_.notify_one();
    return result.get();
  }

 private:
  void Serve() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return stop_ || job_; });
        if (!job_) return;
        job = std::exchange(job_, nullptr);
      }
      job();
    }
  }
  std::mutex mutex_;
  std::condition_variable ready_;
  std::function<void()> job_;
  bool stop_ = false;
  std::thread thread_;  // last: starts once the rest is built
};

TEST(ApiTcp, AThreadThatUsedALinkNeverFindsItOnceClosedOrReplaced) {
  auto first = StartTcpTerminal();
  auto second = StartTcpTerminal();
  Worker other;
  const auto echo = [] {
    tvlink_select_machine(41);
    uint32_t value = 0;
    return Exchange(kEcho, 7, value) && value == 7;
  };
  ASSERT_NE(OpenTcp(41, first->Port()), 0);
  EXPECT_TRUE(other.Run(echo));
  EXPECT_TRUE(other.Run(echo)) << "found again";
  EXPECT_EQ(tvlink_close(), 1);  // machine 41 is current here too
  EXPECT_FALSE(other.Run(echo)) << "closed";
  ASSERT_NE(OpenTcp(41, first->Port()), 0);
  EXPECT_TRUE(other.Run(echo)) << "opened again";
  ASSERT_NE(OpenTcp(41, second->Port()), 0);  // ends the link it replaces
  EXPECT_TRUE(other.Run(echo)) << "the new link, not the one that ended";
  CloseMachine(41);
}

TEST(ApiTcp, ExchangesRacingClosesAndReopensNeverUseAnEndedLink) {
  // Each caller works on its own machine while this thread closes and opens
  // them again in turn. A call holds its link until it returns, whatever a
  // close does meanwhile (the sanitizer builds see any use after free); a
  // call that succeeds was answered by the link it found. Once every machine
  // is closed, each caller, which remembers its link, finds nothing.
  constexpr int32_t kCallers = 4;
  constexpr int32_t kFirst = 51;
  auto terminal = StartTcpTerminal();
  for (int32_t m = kFirst; m < kFirst + kCallers; ++m) ASSERT_NE(OpenTcp(m, terminal->Port()), 0);
  std::atomic<bool> closing{false};
  std::atomic<int> wrong{0};
  std::atomic<int> answered{0};
  std::atomic<int> found_after_close{0};
  std::atomic<int> stopped{0};
  std::atomic<bool> all_closed{false};
  std::vector<std::thread> callers;
  for (int32_t m = kFirst; m < kFirst + kCallers; ++m) {
    callers.emplace_back([&, m] {
      tvlink_select_machine(m);
      for (uint32_t i = 0; !closing.load(); ++i) {
        uint32_t value = 0;
        // A short time-out: a reply sent on a link closed under the call
        // never comes.
        if (Exchange(kEcho, i, value, 200)) {
          ++answered;
          if (value != i) ++wrong;
        }
      }
      ++stopped;
      while (!all_closed.load()) std::this_thread::yield();
      uint32_t value = 0;
      if (Exchange(kEcho, 1, value, 200)) ++found_after_close;
    });
  }
  for (int round = 0; round < 200; ++round) {
    const int32_t m = kFirst + round % kCallers;
    CloseMachine(m);
    OpenTcp(m, terminal->Port());
  }
  closing = true;
  while (stopped.load() < kCallers) std::this_thread::yield();
  for (int32_t m = kFirst; m < kFirst + kCallers; ++m) CloseMachine(m);
  all_closed = true;
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(answered, 0);
  EXPECT_EQ(found_after_close, 0);
}

TEST(ApiTcp, BlockOf8000000BytesArrivesWhole) {
  auto terminal = StartTcpTerminal();
  ASSERT_NE(OpenTcp(5, terminal->Port()), 0);
  // With 1 MiB segments this takes eight: seven full ones make 7340032 bytes and the last carries
  // 659968.
  constexpr uint32_t kSize = 8000000;
  uint32_t value = 0;
  ASSERT_TRUE(Exchange(kGiveBlock, kSize, value));
  std::vector<uint8_t> block(kSize);
  ASSERT_EQ(tvlink_receive_block(block.data(), int32_t(kSize), 5000), 1);
  EXPECT_TRUE(block == Pattern(kSize));

  const std::vector<uint8_t> out = Pattern(kSize);
  // When sending, the command announces the size, the block follows, and the reply comes last with
  // the sum of the bytes the terminal received.
  ASSERT_EQ(tvlink_send_command(kTakeBlock, 0, kSize, 5000), 1);
  ASSERT_EQ(tvlink_send_block(out.data(), int32_t(kSize)), 1);
  uint16_t word = 0;
  ASSERT_EQ(tvlink_receive_reply(&word, &value, 5000), 1);
  EXPECT_EQ(value, Sum(out));
  CloseMachine(5);
}

TEST(ApiTcp, DataPhasesBothWays) {
  auto terminal = StartTcpTerminal();
  ASSERT_NE(OpenTcp(6, terminal->Port()), 0);
  uint32_t value = 0;
  ASSERT_TRUE(Exchange(kGiveData, 32, value));
  std::vector<uint8_t> data(32);
  ASSERT_EQ(tvlink_receive_data(data.data(), 32, 5000), 1);
  EXPECT_EQ(data, Pattern(32));
  // The terminal answers with the sum of the bytes, 1 + 2 + 3 + 4 = 10.
  const std::vector<uint8_t> four = {1, 2, 3, 4};
  ASSERT_EQ(tvlink_send_command(kTakeData, 0, 4, 5000), 1);
  ASSERT_EQ(tvlink_send_data(four.data(), 4), 1);
  uint16_t word;
  ASSERT_EQ(tvlink_receive_reply(&word, &value, 5000), 1);
  EXPECT_EQ(value, 10u);
  CloseMachine(6);
}

TEST(ApiTcp, ReceiveOfAnotherSizeFails) {
  auto terminal = StartTcpTerminal();
  ASSERT_NE(OpenTcp(7, terminal->Port()), 0);
  uint32_t value = 0;
  ASSERT_TRUE(Exchange(kGiveBlock, 999, value));
  // The 0xEE fill makes writes visible: a refused receive must leave the caller's buffer as it
  // was.
  std::vector<uint8_t> block(1000, 0xEE);
  EXPECT_EQ(tvlink_receive_block(block.data(), 1000, 5000), 0);
  EXPECT_EQ(block, std::vector<uint8_t>(1000, 0xEE));
  // The same rule for a data phase: 4 bytes are given and 8 are asked for.
  ASSERT_TRUE(Exchange(kGiveData, 4, value));
  std::vector<uint8_t> data(8);
  EXPECT_EQ(tvlink_receive_data(data.data(), 8, 5000), 0);
  // The link is still good for the next exchange.
  ASSERT_TRUE(Exchange(kEcho, 9, value));
  EXPECT_EQ(value, 9u);
  CloseMachine(7);
}

TEST(ApiTcp, VanishedTerminalFailsABlockAtOnce) {
  ListenOptions options;
  options.faults.close_after_bytes = 100000;  // mid-block
  auto terminal = StartTcpTerminal(options);
  ASSERT_NE(OpenTcp(8, terminal->Port()), 0);
  uint32_t value = 0;
  // The reply is far below the 100000-byte limit and gets through, so the connection ends inside
  // the block.
  ASSERT_TRUE(Exchange(kGiveBlock, 1000000, value));
  std::vector<uint8_t> block(1000000);
  const auto start = Clock::now();
  EXPECT_EQ(tvlink_receive_block(block.data(), 1000000, 30000), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));  // not the 30 s time-out
  CloseMachine(8);
}

TEST(ApiTcp, ATerminalThatDribblesABlockFailsItWithinItsDeadline) {
  // Each piece comes well within the time-out, but the whole block would
  // take about 2.6 s: the receive fails at its deadline instead.
  ListenOptions options;
  options.faults.dribble_bytes = 32;
  options.faults.dribble_ms = 20;
  auto terminal = StartTcpTerminal(options);
  ASSERT_NE(OpenTcp(10, terminal->Port()), 0);
  uint32_t value = 0;
  ASSERT_TRUE(Exchange(kGiveBlock, 4096, value));
  std::vector<uint8_t> block(4096);
  EXPECT_EQ(tvlink_receive_block(block.data(), 4096, 300), 0);
  CloseMachine(10);
}

TEST(ApiTcp, DamagedPacketFailsTheReceive) {
  ListenOptions options;
  options.faults.corrupt_packet = 0;
  auto terminal = StartTcpTerminal(options);
  ASSERT_NE(OpenTcp(9, terminal->Port()), 0);
  uint32_t value = 0;
  // Nothing is sent again on TCP, so one damaged reply costs its exchange, while the link itself
  // stays usable.
  EXPECT_FALSE(Exchange(kIdentify, 0, value, 1000));
  ASSERT_TRUE(Exchange(kEcho, 3, value));  // only that one packet was damaged
  EXPECT_EQ(value, 3u);
  CloseMachine(9);
}

TEST(ApiTcp, ArgumentsOutOfRangeFailWithoutTouchingTheLink) {
  auto terminal = StartTcpTerminal();
  ASSERT_NE(OpenTcp(10, terminal->Port()), 0);
  EXPECT_EQ(tvlink_receive_reply(nullptr, nullptr, 100), 0) << "no command sent yet";
  // Leaves a reply pending on purpose. The two bad receives that follow must not use it up, so the
  // value 1 can still be read afterwards.
  ASSERT_EQ(tvlink_send_command(kEcho, 0, 1, 5000), 1);
  EXPECT_EQ(tvlink_receive_block(nullptr, 10, 100), 0);
  EXPECT_EQ(tvlink_receive_data(nullptr, -1, 100), 0);
  uint32_t value = 0;
  uint16_t word = 0;
  EXPECT_EQ(tvlink_receive_reply(&word, &value, 5000), 1);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(tvlink_open_tcp(kLoopback, 0, 0, 1, 0), 0);
  CloseMachine(10);
}

// One call of the trace hook. The defaulted comparison lets whole lists be checked at once, order
// included.
struct Seen {
  int32_t direction;
  int32_t kind;
  uint32_t bytes;
  bool operator==(const Seen&) const = default;
};

// The hook is a plain function pointer, so the recorder travels in the context argument. It must
// stay alive for as long as the hook is set, so the tests clear the hook before reading the list.
struct Recorder {
  std::mutex mutex;
  std::vector<Seen> seen;
  static void Hook(intptr_t context, int32_t direction, int32_t kind, uint32_t bytes) {
    auto* self = reinterpret_cast<Recorder*>(context);
    std::lock_guard lock(self->mutex);
    self->seen.push_back({direction, kind, bytes});
  }
};

TEST(ApiTcp, TraceHookSeesEveryExchangePacket) {
  auto terminal = StartTcpTerminal();
  Recorder recorder;
  ASSERT_EQ(tvlink_set_callback(reinterpret_cast<intptr_t>(&Recorder::Hook),
                                reinterpret_cast<intptr_t>(&recorder), 0, 0),
            1);
  ASSERT_NE(OpenTcp(13, terminal->Port()), 0);
  uint32_t value = 0;
  // Two segments on TCP: 1 MiB and the rest.
  constexpr uint32_t kBytes = (1 << 20) + 4464;
  ASSERT_TRUE(Exchange(kGiveBlock, kBytes, value));
  std::vector<uint8_t> block(kBytes);
  ASSERT_EQ(tvlink_receive_block(block.data(), kBytes, 5000), 1);
  CloseMachine(13);
  ASSERT_EQ(tvlink_set_callback(0, 0, 0, 0), 1);
  // With flags 0 the opening packets are left out, so the list starts at the command. Block sizes
  // count only the block's own bytes, without the total and offset that each segment carries:
  // 1048576 + 4464 = 1053040.
  const std::vector<Seen> expected = {
      {TVLINK_TRACE_DIRECTION_SENT, TVLINK_PACKET_COMMAND, 8},
      {TVLINK_TRACE_DIRECTION_RECEIVED, TVLINK_PACKET_REPLY, 8},
      {TVLINK_TRACE_DIRECTION_RECEIVED, TVLINK_PACKET_BLOCK, 1 << 20},
      {TVLINK_TRACE_DIRECTION_RECEIVED, TVLINK_PACKET_BLOCK, 4464},
  };
  EXPECT_EQ(recorder.seen, expected);
}

TEST(ApiTcp, TraceHookFlags) {
  auto terminal = StartTcpTerminal();
  Recorder recorder;
  EXPECT_EQ(tvlink_set_callback(reinterpret_cast<intptr_t>(&Recorder::Hook),
                                reinterpret_cast<intptr_t>(&recorder), 0, 1),
            0)
      << "reserved must be 0";
  // A flags value of 0x80 is refused as well, so neither of these two calls sets the hook.
  EXPECT_EQ(tvlink_set_callback(reinterpret_cast<intptr_t>(&Recorder::Hook), 0, 0x80, 0), 0);
  // One flag limits the hook to received packets and the other adds the opening ones. Together
  // they leave out what the host sends.
  ASSERT_EQ(tvlink_set_callback(reinterpret_cast<intptr_t>(&Recorder::Hook),
                                reinterpret_cast<intptr_t>(&recorder),
                                TVLINK_TRACE_RECEIVED | TVLINK_TRACE_CONTROL, 0),
            1);
  ASSERT_NE(OpenTcp(14, terminal->Port()), 0);
  CloseMachine(14);
  tvlink_set_callback(0, 0, 0, 0);
  // Received only, opening packets included: the terminal's welcome.
  const std::vector<Seen> expected = {{TVLINK_TRACE_DIRECTION_RECEIVED, 0x13, 0}};
  EXPECT_EQ(recorder.seen, expected);
}

TEST(ApiTcp, PowerOnReachesEveryOpenLink) {
  // Declared before the terminals and so destroyed after them, because the terminals' handler uses
  // both by reference.
  std::atomic<int> woken{0};
  std::promise<void> both;
  ListenOptions options;
  options.on_power_on = [&] {
    // Only the increment that reaches exactly 2 sets the promise. Setting it twice would throw,
    // and the atomic counter gives the value 2 to one caller only.
    if (++woken == 2) both.set_value();
  };
  auto first = StartTcpTerminal(options);
  auto second = StartTcpTerminal(options);
  ASSERT_NE(OpenTcp(15, first->Port()), 0);
  ASSERT_NE(OpenTcp(16, second->Port()), 0);
  // Machine 16 is the current one, yet the terminal of machine 15 must wake too, as the call does
  // not depend on the selection.
  EXPECT_EQ(tvlink_power_on_all(), 1);
  // The call returns without telling whether the handlers have run, so the test waits for the
  // second one, for 5 s at most.
  EXPECT_EQ(both.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  CloseMachine(15);
  CloseMachine(16);
}

}  // namespace
}  // namespace tvlink::testing

#include <gtest/gtest.h>
#include <tolvasim/options.h>

namespace tolvasim {
namespace {

// Parses flags that describe a single terminal. The count check does not stop the test, but at(0)
// throws if the list is empty, so nothing is read from a missing entry.
TerminalOptions One(std::vector<std::string> arguments) {
  const CommandLine line = ParseCommandLine(arguments);
  EXPECT_EQ(line.terminals.size(), 1u);
  return line.terminals.at(0);
}

TEST(Options, TypeAndVersionOrCodeChooseTheTerminal) {
  // The version goes above the low 16 bits: 0x12 over family 4's 0x2962 gives 0x00122962. A code
  // is split the same way, so 0x05003600 is family 8 with version 0x0500.
  EXPECT_EQ(One({"--type", "4", "--version", "0x12"}).state.identity.identity.code, 0x00122962u);
  const Identity by_code = One({"--code", "0x05003600"}).state.identity.identity;
  EXPECT_EQ(by_code.family, 8);
  EXPECT_EQ(by_code.version, 0x500u);
  EXPECT_EQ(One({"--type", "1"}).state.identity.identity.family, 1);
}

TEST(Options, LinksKeysAndFaults) {
  // Port 0 is accepted for listening. The late reply is written as index:milliseconds, so 2:1500
  // delays the reply with index 2 by 1500 ms.
  const TerminalOptions tcp = One({"--tcp", "127.0.0.2:0", "--key", "0x10", "--silent-after", "3",
                                   "--corrupt-packet", "1", "--late-reply", "2:1500"});
  EXPECT_EQ(tcp.link.kind, LinkChoice::Kind::kTcp);
  EXPECT_EQ(tcp.link.address, "127.0.0.2");
  EXPECT_EQ(tcp.link.port, 0);
  EXPECT_EQ(tcp.state.link.key, 16u);
  EXPECT_EQ(tcp.faults.silent_after_packets, 3);
  EXPECT_EQ(tcp.faults.corrupt_packet, 1);
  // A fault that was not asked for stays at -1, since 0 could be a real position.
  EXPECT_EQ(tcp.faults.close_after_bytes, -1);
  EXPECT_EQ(tcp.session_faults.late_reply_index, 2);
  EXPECT_EQ(tcp.session_faults.late_reply_ms, 1500);

  const TerminalOptions relay = One({"--relay", "127.0.0.1:7000", "--device-id", "1a2b"});
  EXPECT_EQ(relay.link.kind, LinkChoice::Kind::kRelay);
  EXPECT_EQ(relay.link.port, 7000);
  // The device id is read as hexadecimal without a prefix, unlike the key, where hexadecimal needs
  // 0x.
  EXPECT_EQ(relay.state.link.device_id, 0x1A2Bu);

  const TerminalOptions attacked =
      One({"--key", "9", "--impostor", "--replay-packet", "1", "--swap-packet", "2",
           "--tamper-packet", "3", "--wrong-proof-delay", "40"});
  // The impostor flag sets accept_any_proof; the earlier terminal, parsed without it, shows that
  // it is off by default, and that the proof delay is then 250 ms.
  EXPECT_TRUE(attacked.faults.accept_any_proof);
  EXPECT_EQ(attacked.faults.replay_packet, 1);
  EXPECT_EQ(attacked.faults.swap_packet, 2);
  EXPECT_EQ(attacked.faults.tamper_packet, 3);
  EXPECT_EQ(attacked.wrong_proof_delay_ms, 40);
  EXPECT_FALSE(tcp.faults.accept_any_proof);
  EXPECT_EQ(tcp.wrong_proof_delay_ms, 250);

  const TerminalOptions block = One({"--test-block", "0x7F01:16"});
  ASSERT_TRUE(block.handlers);
  // The test block is registered beside the built-in handlers in one registry, so asking for it
  // must not cost the terminal its ordinary commands.
  EXPECT_TRUE(block.handlers->Find(0x7F01));
  EXPECT_TRUE(block.handlers->Find(0x52));  // and every built-in command still

  const TerminalOptions pty = One({"--pty", "--pty-link", "/tmp/com5"});
  EXPECT_EQ(pty.link.kind, LinkChoice::Kind::kPty);
  EXPECT_EQ(pty.link.pty_link, "/tmp/com5");
  EXPECT_EQ(One({}).link.kind, LinkChoice::Kind::kTcp);
}

TEST(Options, EventPushing) {
  // The fault flag may be repeated and keeps its order. The number after the colon is optional and
  // becomes 0 when left out, as for the second fault.
  const TerminalOptions udp =
      One({"--push-udp", "127.0.0.1:5005", "--push-rate", "50", "--push-count", "7", "--push-fault",
           "bad-checksum:3", "--push-fault", "short"});
  EXPECT_EQ(udp.push.channel, PushOptions::Channel::kUdp);
  EXPECT_EQ(udp.push.address, "127.0.0.1");
  EXPECT_EQ(udp.push.port, 5005);
  EXPECT_EQ(udp.push.rate, 50);
  EXPECT_EQ(udp.push.count, 7u);
  EXPECT_EQ(udp.push.faults, (std::vector<std::pair<PushFault, uint64_t>>{
                                 {PushFault::kBadChecksum, 3}, {PushFault::kShort, 0}}));
  const TerminalOptions pty = One({"--push-pty", "--push-pty-link", "/tmp/p", "--push-burst", "9"});
  EXPECT_EQ(pty.push.channel, PushOptions::Channel::kPty);
  EXPECT_EQ(pty.push.pty_link, "/tmp/p");
  EXPECT_EQ(pty.push.rate, 0) << "a burst goes as fast as it can";
  EXPECT_EQ(pty.push.count, 9u);
  EXPECT_EQ(One({}).push.channel, PushOptions::Channel::kNone);
}

TEST(Options, SeveralTerminals) {
  // Program flags do not describe a terminal of their own.
  const CommandLine line =
      ParseCommandLine({"--terminal", "--type 2 --tcp 127.0.0.1:0", "--terminal",
                        "--code 0x2912 --pty", "--ready-file", "/tmp/ready", "--lifetime", "30"});
  ASSERT_EQ(line.terminals.size(), 2u);
  EXPECT_EQ(line.ready_file, "/tmp/ready");
  EXPECT_EQ(line.lifetime_s, 30u);
  EXPECT_EQ(line.save_request_file, "");
  EXPECT_EQ(line.terminals[0].state.identity.identity.family, 2);
  EXPECT_EQ(line.terminals[1].state.identity.identity.family, 6);
  EXPECT_EQ(line.terminals[1].link.kind, LinkChoice::Kind::kPty);
}

TEST(Options, BadFlagsAreExplained) {
  // Each row breaks one rule: a value out of range, a missing half of a pair, two choices that
  // exclude each other, or a flag without the one it depends on. Code 0x2910 with type 5 is
  // refused although they agree, since the two may not be combined. A burst sets its own pace, so
  // it cannot be given with a rate, and an explicit rate of 0 is refused too.
  const std::vector<std::vector<std::string>> bad = {
      {"--type", "12"},
      {"--type", "5", "--version", "1"},
      {"--code", "0x2910", "--type", "5"},
      {"--tcp", "127.0.0.1"},
      {"--tcp", "127.0.0.1:70000"},
      {"--pty", "--tcp", "127.0.0.1:0"},
      {"--key", "-3"},
      {"--pty-link", "/tmp/x"},
      {"--late-reply", "3"},
      {"--test-block", "0x7F01"},
      {"--test-block", "0x10000:4"},
      {"--test-block", "0x7F01:0x10000000"},
      {"--save"},
      {"--no-such-flag"},
      {"--terminal", "--type x"},
      {"--push-burst", "3"},
      {"--push-udp", "127.0.0.1:9", "--push-pty"},
      {"--push-pty-link", "/tmp/x"},
      {"--push-udp", "127.0.0.1:9", "--push-fault", "sideways"},
      {"--push-udp", "127.0.0.1:9", "--push-fault", "gap:x"},
      {"--push-udp", "127.0.0.1:9", "--push-burst", "3", "--push-rate", "5"},
      {"--push-udp", "127.0.0.1:9", "--push-rate", "0"},
  };
  for (const auto& arguments : bad) {
    std::string joined;
    for (const auto& word : arguments) joined += word + " ";
    EXPECT_THROW(ParseCommandLine(arguments), std::runtime_error) << joined;
  }
}

TEST(Options, NumbersInAnyUsualBase) {
  EXPECT_EQ(ParseNumber("0x1A", "n"), 26u);
  EXPECT_EQ(ParseNumber("26", "n"), 26u);
  EXPECT_EQ(ParseNumber("0b11010", "n"), 26u);
  // 4294967295 is the largest 32-bit value; one more must throw rather than wrap to 0. The whole
  // text must be a number, so a trailing letter, a sign or a leading space is refused as well.
  EXPECT_EQ(ParseNumber("4294967295", "n"), 4294967295u);
  for (const char* bad : {"", "0x", "4294967296", "12a", "-1", " 1"}) {
    EXPECT_THROW(ParseNumber(bad, "n"), std::runtime_error) << bad;
  }
}

}  // namespace
}  // namespace tolvasim

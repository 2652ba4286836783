/*
 * Plays both ends of a link for the tests: a terminal that answers a few commands, and host calls
 * that open, use and close a link. Block contents come from a fixed generator, so a test can
 * rebuild the expected bytes by itself. Exchange works on the machine selected last, so OpenTcp or
 * tvlink_select_machine goes first.
 */
#include "api_fixture.h"

#include <cstdlib>
#include <numeric>

namespace tvlink::testing {
namespace {

// Before any test runs, however the program was started: no link leaves the
// machine, whatever address a test makes (a test that narrows the list
// restores this afterwards).
[[maybe_unused]] const bool kOnLoopback = [] {
#ifdef _WIN32
  _putenv_s("TVLINK_ALLOWED_NETWORKS", "loopback");
#else
  setenv("TVLINK_ALLOWED_NETWORKS", "loopback", 1);
#endif
  return true;
}();

}  // namespace

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  // The seed must not be 0: shifts and XORs would then yield only zeros.
  uint32_t x = 2463534242u;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x);
  }
  return bytes;
}

uint32_t Sum(const std::vector<uint8_t>& bytes) {
  // The 0u makes the total 32-bit unsigned: 200 and 100 give 300, and a larger total wraps modulo
  // 2^32.
  return std::accumulate(bytes.begin(), bytes.end(), 0u);
}

void ServeTestCommands(TerminalLink& link) {
  Command c;
  while (link.ReceiveCommand(c, -1)) {
    switch (c.code) {
      case kIdentify:
        link.SendReply(1, kIdentification);
        break;
      case kEcho:
        link.SendReply(1, c.parameter);
        break;
      case kGiveBlock:
        if (link.SendReply(1, c.parameter)) link.SendBlock(Pattern(c.parameter));
        break;
      case kTakeBlock: {
        std::vector<uint8_t> block(c.parameter);
        // A failed receive sends no reply, so the host's wait for the sum fails instead.
        if (link.ReceiveBlock(block, 5000)) link.SendReply(1, Sum(block));
        break;
      }
      case kGiveData:
        if (link.SendReply(1, c.parameter)) link.SendData(Pattern(c.parameter));
        break;
      case kTakeData: {
        std::vector<uint8_t> data(c.parameter);
        if (link.ReceiveData(data, 5000)) link.SendReply(1, Sum(data));
        break;
      }
      default:
        link.SendReply(0, 0);
        break;
    }
  }
}

SessionHandler TestHandler() { return ServeTestCommands; }

std::unique_ptr<TerminalListener> StartTcpTerminal(const ListenOptions& options) {
  return ListenTcp("127.0.0.1", 0, options, TestHandler());
}

int32_t OpenTcp(int32_t machine, uint16_t port, int32_t key) {
  tvlink_select_machine(machine);
  tvlink_close();
  return tvlink_open_tcp(kLoopback, port, key, 1, 0);
}

bool Exchange(uint16_t code, uint32_t parameter, uint32_t& value, int32_t timeout_ms) {
  uint16_t word = 0;
  // Each half gets the full timeout, so 5000 ms can take about 10 s. A refused command has word 0
  // and counts as failure.
  return tvlink_send_command(code, 0, parameter, timeout_ms) &&
         tvlink_receive_reply(&word, &value, timeout_ms) && word != 0;
}

void CloseMachine(int32_t machine) {
  tvlink_select_machine(machine);
  tvlink_close();
}

}  // namespace tvlink::testing

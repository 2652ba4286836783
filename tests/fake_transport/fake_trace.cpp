/*
 * Turns the calls the fake transport recorded into lines of text that tests compare, and fetches
 * the bytes a send handed over. Trace walks the recorder by index and passes each call to Format,
 * which finds the operation in a table and prints its arguments; Join then makes one string of the
 * lines. Nothing is kept here: the recorder holds all state, so a reset there empties the next
 * trace.
 */
#include "fake_transport/fake_trace.h"

#include <cstdio>

namespace fake {
namespace {

struct OpFormat {
  int32_t op;
  const char* name;
  const char* format;  // one conversion per argument
};

// Dropped pointers have no conversion: send_data records an address and a length but prints one
// number, and the out of open_p2p is plain text.
constexpr OpFormat kFormats[] = {
    {kFakeOpenSerial, "open_serial", "%lld, %lld"},
    {kFakeOpenDefaultLink, "open_default_link", "%lld, %lld, %lld, %lld, %#llx, %lld"},
    {kFakeOpenTcp, "open_tcp", "%#llx, %lld, %lld, %lld, %lld"},
    {kFakeOpenP2p, "open_p2p", "%#llx, %lld, %lld, %#llx, out"},
    {kFakeSelectMachine, "select", "%lld"},
    {kFakeSendCommand, "send_command", "%#llx, %lld, %#llx, %lld"},
    {kFakeReceiveReply, "receive_reply", "%lld"},
    {kFakeSendData, "send_data", "%lld"},
    {kFakeReceiveData, "receive_data", "%lld, %lld"},
    {kFakeSendBlock, "send_block", "%lld"},
    {kFakeReceiveBlock, "receive_block", "%lld, %lld"},
    {kFakePowerOnAll, "power_on_all", ""},
    {kFakeClose, "close", ""},
    {kFakePrepareP2p, "prepare_p2p",
     "%#llx, %lld, %#llx, %lld, %lld, %lld, %lld, %lld, %lld, %lld"},
    {kFakeSetCallback, "set_callback", "%lld, %lld, %lld, %lld"},
};

std::string Format(const FakeCall& call) {
  for (const OpFormat& format : kFormats) {
    if (format.op != call.op) continue;
    // Pointer-valued arguments the library passes (buffers, out values) are
    // addresses that change from run to run: they print as words.
    long long shown[10] = {};
    // Counts printed arguments apart from i, so that those behind a dropped pointer move up:
    // receive_data with (address, 8, 5000) shows 8, 5000.
    int n = 0;
    for (int i = 0; i < call.arg_count; ++i) {
      const bool pointer = (call.op == kFakeSendData || call.op == kFakeSendBlock ||
                            call.op == kFakeReceiveData || call.op == kFakeReceiveBlock) &&
                           i == 0;
      const bool out = call.op == kFakeOpenP2p && i == 4;
      if (!pointer && !out) shown[n++] = call.args[i];
    }
    // Large enough for the longest row: ten numbers of up to 20 characters and nine separators
    // make 218.
    char text[256];
    // All ten values are passed whatever the row; snprintf ignores those its format does not use.
    std::snprintf(text, sizeof text, format.format, shown[0], shown[1], shown[2], shown[3],
                  shown[4], shown[5], shown[6], shown[7], shown[8], shown[9]);
    return std::string(format.name) + "(" + text + ")";
  }
  return "unknown(" + std::to_string(call.op) + ")";
}

}  // namespace

std::vector<std::string> Trace() {
  std::vector<std::string> lines;
  const uint32_t count = fake_call_count();
  for (uint32_t i = 0; i < count; ++i) {
    FakeCall call{};
    // A call that a reset removed after the count was taken is skipped.
    if (fake_get_call(i, &call) != 0) lines.push_back(Format(call));
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\n";
  return joined;
}

std::vector<uint8_t> SentData(uint32_t call_index) {
  // The first call, without a buffer, only asks for the length; the second copies. An unknown
  // index gives an empty vector.
  std::vector<uint8_t> bytes(fake_get_call_data(call_index, nullptr, 0));
  fake_get_call_data(call_index, bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

}  // namespace fake

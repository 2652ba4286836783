#include "connection/tvlink_adapter.h"

#include <tvlink.h>

namespace tolva::transport {

namespace {

// Trivially destructible: mingw's emulated thread-locals may free a thread's
// storage before thread_local destructors run.
struct ThreadMachine {
  bool selected = false;
  int32_t machine = 0;
};
thread_local ThreadMachine thread_machine;

// No machine's link for the length of one transport call.
class OnNoMachine {
 public:
  OnNoMachine() : saved_(thread_machine) { thread_machine.selected = false; }
  ~OnNoMachine() { thread_machine = saved_; }
  OnNoMachine(const OnNoMachine&) = delete;
  OnNoMachine& operator=(const OnNoMachine&) = delete;

 private:
  ThreadMachine saved_;
};

}  // namespace

// Buffers the library hands the transport are at most the 8,000,000-byte
// bulk area, well inside the transport's 32-bit lengths.
static int32_t Length(uint32_t length) { return static_cast<int32_t>(length); }

int32_t TransportOpenSerial(int32_t port, int32_t link_value) {
  return tvlink_open_serial(port, link_value);
}

int32_t TransportOpenDefaultLink() { return tvlink_open_default_link(-1, 1, 0, 1, nullptr, 0); }

int32_t TransportOpenTcp(uint32_t address, uint16_t port, int32_t link_value) {
  return tvlink_open_tcp(address, port, link_value, 1, 0);
}

int32_t TransportOpenP2p(uint32_t relay_address, uint16_t port, int32_t link_value,
                         uint32_t device_id, int32_t* out) {
  const OnNoMachine no_machine;
  return tvlink_open_p2p(relay_address, port, link_value, device_id, out);
}

void TransportSelectMachine(int32_t machine) {
  thread_machine = {true, machine};
  tvlink_select_machine(machine);
}

int32_t TransportSendCommand(uint16_t code, uint16_t sub_code, uint32_t parameter,
                             int32_t timeout_ms) {
  return tvlink_send_command(code, sub_code, parameter, timeout_ms);
}

// Both pointers go to the transport as they are and nothing is preset here, so a caller that reads
// them after a failure should have initialised them.
int32_t TransportReceiveReply(uint16_t* word, uint32_t* value, int32_t timeout_ms) {
  return tvlink_receive_reply(word, value, timeout_ms);
}

int32_t TransportSendData(const void* buffer, uint32_t length) {
  return tvlink_send_data(buffer, Length(length));
}

int32_t TransportReceiveData(void* buffer, uint32_t length, int32_t timeout_ms) {
  return tvlink_receive_data(buffer, Length(length), timeout_ms);
}

int32_t TransportSendBlock(const void* buffer, uint32_t length) {
  return tvlink_send_block(buffer, Length(length));
}

int32_t TransportReceiveBlock(void* buffer, uint32_t length, int32_t timeout_ms) {
  return tvlink_receive_block(buffer, Length(length), timeout_ms);
}

void TransportPowerOnAll() {
  const OnNoMachine no_machine;
  tvlink_power_on_all();
}

void TransportClose() { tvlink_close(); }

int32_t TransportPrepareP2p(uint32_t relay_address, uint16_t port, uint32_t device_id,
                            int64_t value, const intptr_t (&args)[6]) {
  const OnNoMachine no_machine;
  return tvlink_prepare_p2p(relay_address, port, device_id, value, args[0], args[1], args[2],
                            args[3], args[4], args[5]);
}

int32_t TransportSetCallback(intptr_t value1, intptr_t value2, intptr_t value3, intptr_t value4) {
  return tvlink_set_callback(value1, value2, value3, value4);
}

std::optional<int32_t> ThreadLinkMachine() {
  const ThreadMachine current = thread_machine;
  if (!current.selected) return std::nullopt;
  return current.machine;
}

}  // namespace tolva::transport

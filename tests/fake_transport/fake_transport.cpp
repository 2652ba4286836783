// The recording fake transport. It stands in for TVLINK64 without any change
// to the library: on Windows a DLL of the same name and ordinals beside the
// test program, on Linux a library of the same name and symbols.
#include "fake_transport/fake_transport.h"

#include <tvlink.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The defaults are what an unscripted call plays: success, word 1, value 0 and no bytes, which a
// receive turns into a zeroed buffer.
struct Outcome {
  int32_t result = 1;
  uint16_t word = 1;
  uint32_t value = 0;
  std::vector<uint8_t> data;
};

struct RecordedCall {
  FakeCall call{};
  std::vector<uint8_t> data;
};

// Guards calls, script, holds and failing_call. in_transport is per thread and needs no lock.
std::mutex mutex;
std::vector<RecordedCall> calls;
// One queue per operation, played first in, first out. Outcomes of different operations are
// independent, so a test need not script them in the order they are called.
std::map<int32_t, std::deque<Outcome>> script;
std::map<int32_t, int32_t> holds;  // op: milliseconds
int64_t failing_call = -1;         // this call (by index) fails, whatever its script
thread_local int in_transport = 0;

// Held by every transport call: the fake's lock, and the mark that what the
// thread allocates meanwhile is the fake's own (fake_in_transport).
struct TransportCall {
  // The lock member is taken before this body runs and released after the destructor's body, so
  // the mark is set only while the lock is held.
  TransportCall() { ++in_transport; }
  ~TransportCall() { --in_transport; }
  TransportCall(const TransportCall&) = delete;
  TransportCall& operator=(const TransportCall&) = delete;
  std::lock_guard<std::mutex> lock{mutex};
};

// The caller must hold the lock. args may have at most ten entries, the size of FakeCall::args,
// and the returned reference is good only until the next call is recorded.
RecordedCall& Record(int32_t op, std::initializer_list<int64_t> args) {
  RecordedCall recorded;
  recorded.call.op = op;
  for (const int64_t arg : args) recorded.call.args[recorded.call.arg_count++] = arg;
  calls.push_back(std::move(recorded));
  return calls.back();
}

// The outcome of the call just recorded.
Outcome Next(int32_t op) {
  // Indexing creates an empty queue for an operation that was never scripted, which then gets the
  // default outcome.
  auto& queue = script[op];
  Outcome outcome;
  if (!queue.empty()) {
    outcome = std::move(queue.front());
    queue.pop_front();
  }
  // The call in hand is the last one recorded, so Record must come first under the same lock.
  // After three calls its index is 2. With at least one call recorded, -1 matches none. A forced
  // failure still uses up the scripted outcome.
  if (static_cast<int64_t>(calls.size()) - 1 == failing_call) outcome.result = 0;
  return outcome;
}

int64_t Address(const void* pointer) {
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(pointer));
}

// Keeps a copy of the bytes, since the buffer belongs to the caller and may change or vanish after
// the call. A null buffer or a length of zero or less is recorded with no data.
int32_t Send(int32_t op, const void* buffer, int32_t length) {
  const TransportCall in_call;
  RecordedCall& call = Record(op, {Address(buffer), length});
  if (buffer != nullptr && length > 0) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    call.data.assign(bytes, bytes + length);
  }
  call.call.data_length = static_cast<uint32_t>(call.data.size());
  return Next(op).result;
}

// A failed receive leaves the buffer untouched. On success the whole length is written: 3 scripted
// bytes into a buffer of 8 are followed by five zeros, and 12 scripted bytes are cut to 8.
int32_t Receive(int32_t op, void* buffer, int32_t length, int32_t timeout_ms) {
  const TransportCall in_call;
  Record(op, {Address(buffer), length, timeout_ms});
  const Outcome outcome = Next(op);
  if (outcome.result != 0 && buffer != nullptr && length > 0) {
    std::memset(buffer, 0, static_cast<size_t>(length));
    if (!outcome.data.empty()) {
      std::memcpy(buffer, outcome.data.data(),
                  std::min(outcome.data.size(), static_cast<size_t>(length)));
    }
  }
  return outcome.result;
}

// Serves operations that return only a result. Result and hold are copied out inside the inner
// scope; when it ends, the lock and the thread's mark are both gone, so a held call blocks no
// other thread.
int32_t Plain(int32_t op, std::initializer_list<int64_t> args) {
  int32_t result = 0;
  int32_t hold = 0;
  {
    const TransportCall in_call;
    Record(op, args);
    result = Next(op).result;
    // Uses find, so that looking up an operation without a hold adds no entry.
    if (const auto found = holds.find(op); found != holds.end()) hold = found->second;
  }
  // Outside the lock, so that the test reads the calls meanwhile.
  if (hold > 0) std::this_thread::sleep_for(std::chrono::milliseconds(hold));
  return result;
}

}  // namespace

extern "C" {

// Call indexes start again from 0 after this. in_transport is left alone, as it belongs to calls
// still running.
void fake_reset(void) {
  std::lock_guard lock(mutex);
  calls.clear();
  script.clear();
  holds.clear();
  failing_call = -1;
}

void fake_fail_call(int32_t index) {
  std::lock_guard lock(mutex);
  // Only one index is kept, so a second request replaces the first.
  failing_call = index;
}

void fake_hold(int32_t op, int32_t milliseconds) {
  std::lock_guard lock(mutex);
  holds[op] = milliseconds;
}

void fake_script(int32_t op, int32_t result, uint16_t word, uint32_t value, const void* data,
                 uint32_t length) {
  std::lock_guard lock(mutex);
  Outcome outcome{result, word, value, {}};
  // Null data means no bytes, whatever length says.
  if (data != nullptr) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    outcome.data.assign(bytes, bytes + length);
  }
  // Adds behind outcomes already queued: scripting 5 and then 0 makes the next call of op return 5
  // and the one after it 0.
  script[op].push_back(std::move(outcome));
}

// Takes no lock: the counter is the thread's own, and a thread asking from inside a transport call
// already holds the mutex, which is not recursive.
int32_t fake_in_transport(void) { return in_transport > 0 ? 1 : 0; }

uint32_t fake_call_count(void) {
  std::lock_guard lock(mutex);
  return static_cast<uint32_t>(calls.size());
}

// Hands out a copy, because a reference into calls could dangle once another call is recorded or
// the fake is reset.
int32_t fake_get_call(uint32_t index, FakeCall* call) {
  std::lock_guard lock(mutex);
  if (index >= calls.size() || call == nullptr) return 0;
  *call = calls[index].call;
  return 1;
}

// Returns the full length even when less was copied: 100 recorded bytes and a capacity of 10 copy
// 10 and return 100. A null buffer therefore just asks for the size.
uint32_t fake_get_call_data(uint32_t index, void* buffer, uint32_t capacity) {
  std::lock_guard lock(mutex);
  if (index >= calls.size()) return 0;
  const auto& data = calls[index].data;
  if (buffer != nullptr && !data.empty()) {
    std::memcpy(buffer, data.data(), std::min<size_t>(capacity, data.size()));
  }
  return static_cast<uint32_t>(data.size());
}

int32_t tvlink_open_serial(int32_t port, int32_t link_value) {
  return Plain(kFakeOpenSerial, {port, link_value});
}

int32_t tvlink_open_default_link(int32_t port, int32_t a, int32_t b, int32_t c, void* d,
                                 int32_t link_value) {
  return Plain(kFakeOpenDefaultLink, {port, a, b, c, Address(d), link_value});
}

int32_t tvlink_open_tcp(uint32_t address, uint16_t port, int32_t link_value, int32_t mode,
                        int32_t reserved) {
  return Plain(kFakeOpenTcp, {address, port, link_value, mode, reserved});
}

// Has its own body because it also gives a value through out. That value is written even when the
// result is 0; unscripted, it is 0.
int32_t tvlink_open_p2p(uint32_t relay_address, uint16_t port, int32_t link_value,
                        uint32_t device_id, int32_t* out) {
  const TransportCall in_call;
  Record(kFakeOpenP2p, {relay_address, port, link_value, device_id, Address(out)});
  const Outcome outcome = Next(kFakeOpenP2p);
  if (out != nullptr) *out = static_cast<int32_t>(outcome.value);
  return outcome.result;
}

int32_t tvlink_select_machine(int32_t machine) { return Plain(kFakeSelectMachine, {machine}); }

int32_t tvlink_send_command(uint16_t code, uint16_t sub_code, uint32_t parameter,
                            int32_t timeout_ms) {
  return Plain(kFakeSendCommand, {code, sub_code, parameter, timeout_ms});
}

// Unlike open_p2p, a failure leaves word and value as the caller had them. Either pointer may be
// null.
int32_t tvlink_receive_reply(uint16_t* word, uint32_t* value, int32_t timeout_ms) {
  const TransportCall in_call;
  Record(kFakeReceiveReply, {timeout_ms});
  const Outcome outcome = Next(kFakeReceiveReply);
  if (outcome.result != 0) {
    if (word != nullptr) *word = outcome.word;
    if (value != nullptr) *value = outcome.value;
  }
  return outcome.result;
}

int32_t tvlink_send_data(const void* buffer, int32_t length) {
  return Send(kFakeSendData, buffer, length);
}

int32_t tvlink_receive_data(void* buffer, int32_t length, int32_t timeout_ms) {
  return Receive(kFakeReceiveData, buffer, length, timeout_ms);
}

int32_t tvlink_send_block(const void* buffer, int32_t length) {
  return Send(kFakeSendBlock, buffer, length);
}

int32_t tvlink_receive_block(void* buffer, int32_t length, int32_t timeout_ms) {
  return Receive(kFakeReceiveBlock, buffer, length, timeout_ms);
}

int32_t tvlink_power_on_all(void) { return Plain(kFakePowerOnAll, {}); }

int32_t tvlink_close(void) { return Plain(kFakeClose, {}); }

int32_t tvlink_prepare_p2p(uint32_t relay_address, uint16_t port, uint32_t device_id, int64_t value,
                           intptr_t arg1, intptr_t arg2, intptr_t arg3, intptr_t arg4,
                           intptr_t arg5, intptr_t arg6) {
  // These ten arguments fill FakeCall::args exactly; an eleventh would need a larger array.
  return Plain(kFakePrepareP2p,
               {relay_address, port, device_id, value, arg1, arg2, arg3, arg4, arg5, arg6});
}

int32_t tvlink_set_callback(intptr_t value1, intptr_t value2, intptr_t value3, intptr_t value4) {
  return Plain(kFakeSetCallback, {value1, value2, value3, value4});
}

}  // extern "C"

// The exported operations. Each one is an exception firewall: nothing C++
// leaves the library; a failure is the result 0.
#include <tvlink.h>

#include <cstring>

#include "host/open.h"
#include "host/registry.h"
#include "host/settings.h"
#include "host/trace.h"

namespace tvlink {
namespace {

// Being noexcept, this would terminate the process if an exception got past it, so the catch takes
// every type. A caller cannot tell a caught exception from an ordinary 0.
template <class Body>
int32_t Guard(Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return 0;
  }
}

// Runs `op` on the current machine's link, under the link's own lock.
template <class Op>
int32_t OnCurrent(Op op) noexcept {
  return Guard([&]() -> int32_t {
    // Looked up afresh on each call, so a link that was replaced or closed in between is not used
    // again. No link under the machine gives 0.
    const auto session = Registry::Instance().Find(CurrentMachine());
    if (!session) return 0;
    std::lock_guard lock(session->Mutex());
    return op(*session) ? 1 : 0;
  });
}

// Puts a freshly opened link under the current machine; the link it
// replaces (none, after the usual select and close) is ended.
int32_t InstallCurrent(const Opened& opened) {
  // A failed open removes the old link too, so afterwards the machine has no link rather than a
  // stale one.
  auto& registry = Registry::Instance();
  const auto old = opened.session ? registry.Replace(CurrentMachine(), opened.session)
                                  : registry.Remove(CurrentMachine());
  // Done without the session's mutex: a thread blocked in a receive holds that mutex, and taking
  // it here would wait for that receive instead of ending it.
  if (old) old->Shutdown();
  return opened.session ? 1 : 0;
}

// The length must have passed ValidBuffer first: a negative one would become a huge size_t.
std::span<const uint8_t> In(const void* buffer, int32_t length) {
  return {static_cast<const uint8_t*>(buffer), static_cast<size_t>(length)};
}
std::span<uint8_t> Out(void* buffer, int32_t length) {
  return {static_cast<uint8_t*>(buffer), static_cast<size_t>(length)};
}
// A null buffer is accepted only with length 0; a negative length is refused whatever the buffer.
bool ValidBuffer(const void* buffer, int32_t length) {
  return length == 0 || (buffer && length > 0);
}

// Keeps the bit pattern, so -1 becomes 4294967295, and 0 still means no key.
uint32_t Key(int32_t link_value) { return static_cast<uint32_t>(link_value); }

// Callers name T explicitly, as it fixes how many bytes land at the address. A zero pointer means
// the caller does not want the value.
template <class T>
void Write(intptr_t pointer, T value) {
  if (pointer) std::memcpy(reinterpret_cast<void*>(pointer), &value, sizeof value);
}

}  // namespace
}  // namespace tvlink

using namespace tvlink;

extern "C" {

TVLINK_API int32_t tvlink_open_serial(int32_t port, int32_t link_value) {
  return Guard([&] {
    // Even a bad port goes through InstallCurrent, so it ends the link the machine had.
    if (port < 1) return InstallCurrent({OpenStatus::kBadArgument, nullptr});
    return InstallCurrent(OpenSerialSession(SerialPath(port), Key(link_value)));
  });
}

TVLINK_API int32_t tvlink_open_default_link(int32_t port, int32_t, int32_t, int32_t, void*,
                                            int32_t link_value) {
  return Guard([&] {
    uint32_t key = Key(link_value);
    // A key of 0 falls back to the setting. Text without leading digits parses as 0, which leaves
    // the link without a key.
    if (key == 0)
      key = static_cast<uint32_t>(std::strtoul(Setting("TVLINK_DEFAULT_KEY").c_str(), nullptr, 10));
    // An explicit port wins over the configured default link.
    if (port >= 1) return InstallCurrent(OpenSerialSession(SerialPath(port), key));
    return InstallCurrent(OpenDefaultSession(key));
  });
}

TVLINK_API int32_t tvlink_open_tcp(uint32_t address, uint16_t port, int32_t link_value, int32_t,
                                   int32_t) {
  return Guard([&] {
    if (port == 0) return InstallCurrent({OpenStatus::kBadArgument, nullptr});
    return InstallCurrent(OpenTcpSession(address, port, Key(link_value)));
  });
}

TVLINK_API int32_t tvlink_open_p2p(uint32_t relay_address, uint16_t port, int32_t link_value,
                                   uint32_t device_id, int32_t* out) {
  // Reported if the open throws before it has given a status of its own.
  int32_t status = TVLINK_P2P_PROTOCOL;
  const int32_t number = Guard([&] {
    if (port == 0) {
      status = TVLINK_P2P_BAD_ARGUMENT;
      return 0;
    }
    Opened opened = OpenRelaySession(relay_address, port, device_id, Key(link_value));
    status = static_cast<int32_t>(opened.status);
    if (!opened.session) return 0;
    // The link goes in under a number from the registry, which is returned; the current machine's
    // link is not replaced as in the other opens.
    return Registry::Instance().AddRelayLink(std::move(opened.session));
  });
  if (out) *out = status;
  return number;
}

// Does not check that the machine has a link; if it has none, the later operations return 0.
TVLINK_API int32_t tvlink_select_machine(int32_t machine) {
  CurrentMachine() = machine;
  return 1;
}

TVLINK_API int32_t tvlink_send_command(uint16_t code, uint16_t sub_code, uint32_t parameter,
                                       int32_t timeout_ms) {
  return OnCurrent(
      [&](HostSession& s) { return s.SendCommand(code, sub_code, parameter, timeout_ms); });
}

TVLINK_API int32_t tvlink_receive_reply(uint16_t* word, uint32_t* value, int32_t timeout_ms) {
  return OnCurrent([&](HostSession& s) {
    // Received into locals first, so the caller's variables stay untouched on failure, and either
    // pointer may be null.
    uint16_t w = 0;
    uint32_t v = 0;
    if (!s.ReceiveReply(w, v, timeout_ms)) return false;
    if (word) *word = w;
    if (value) *value = v;
    return true;
  });
}

TVLINK_API int32_t tvlink_send_data(const void* buffer, int32_t length) {
  // Checked before the link is looked up or locked, so a bad buffer sends nothing.
  if (!ValidBuffer(buffer, length)) return 0;
  return OnCurrent([&](HostSession& s) { return s.SendData(In(buffer, length)); });
}

TVLINK_API int32_t tvlink_receive_data(void* buffer, int32_t length, int32_t timeout_ms) {
  if (!ValidBuffer(buffer, length)) return 0;
  return OnCurrent([&](HostSession& s) { return s.ReceiveData(Out(buffer, length), timeout_ms); });
}

TVLINK_API int32_t tvlink_send_block(const void* buffer, int32_t length) {
  if (!ValidBuffer(buffer, length)) return 0;
  return OnCurrent([&](HostSession& s) { return s.SendBlock(In(buffer, length)); });
}

TVLINK_API int32_t tvlink_receive_block(void* buffer, int32_t length, int32_t timeout_ms) {
  if (!ValidBuffer(buffer, length)) return 0;
  return OnCurrent([&](HostSession& s) { return s.ReceiveBlock(Out(buffer, length), timeout_ms); });
}

TVLINK_API int32_t tvlink_power_on_all(void) {
  return Guard([] {
    bool all = true;
    for (const auto& session : Registry::Instance().All()) {
      // A link in the middle of an exchange has a terminal that is awake;
      // waiting for it could take the length of its longest time-out.
      std::unique_lock lock(session->Mutex(), std::try_to_lock);
      // The send stands before all in the expression so that one failed link does not stop the
      // rest from being woken. Links skipped as busy do not count as failures, and with no links
      // the result is 1.
      if (lock.owns_lock()) all = session->SendPowerOn() && all;
    }
    return all ? 1 : 0;
  });
}

TVLINK_API int32_t tvlink_close(void) {
  return Guard([] {
    // Closing a machine that has no link also succeeds.
    if (const auto session = Registry::Instance().Remove(CurrentMachine())) session->Shutdown();
    return 1;
  });
}

TVLINK_API int32_t tvlink_prepare_p2p(uint32_t relay_address, uint16_t port, uint32_t device_id,
                                      int64_t value, intptr_t arg1, intptr_t arg2, intptr_t arg3,
                                      intptr_t, intptr_t, intptr_t) {
  return Guard([&] {
    if (port == 0) {
      Write<int32_t>(arg1, TVLINK_P2P_BAD_ARGUMENT);
      return 0;
    }
    // Positive values are milliseconds, capped at ten minutes: 900000 becomes 600000. Zero or less
    // takes the configured open time-out.
    const auto timeout =
        value > 0 ? std::chrono::milliseconds(std::min<int64_t>(value, 600000)) : OpenTimeout();
    const RelayQuery query = QueryRelay(relay_address, port, device_id, timeout);
    // All three results are written even when the query failed; only the bad-port path above stops
    // after the status.
    Write<int32_t>(arg1, static_cast<int32_t>(query.status));
    Write<uint32_t>(arg2, query.devices);
    Write<int32_t>(arg3, query.round_trip_ms);
    return query.status == OpenStatus::kOk ? 1 : 0;
  });
}

TVLINK_API int32_t tvlink_set_callback(intptr_t value1, intptr_t value2, intptr_t value3,
                                       intptr_t value4) {
  return Guard([&] {
    return InstallTrace(reinterpret_cast<tvlink_trace_fn>(value1), value2, value3, value4) ? 1 : 0;
  });
}

}  // extern "C"

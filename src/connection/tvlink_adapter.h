// The adapter over TVLINK64, the transport library. Each operation is one
// call of the transport by ordinal (Windows) or by name (Linux); results are
// non-zero for success.
#pragma once

#include <cstdint>
#include <optional>

namespace tolva::transport {

int32_t TransportOpenSerial(int32_t port, int32_t link_value);
int32_t TransportOpenDefaultLink();
int32_t TransportOpenTcp(uint32_t address, uint16_t port, int32_t link_value);
int32_t TransportOpenP2p(uint32_t relay_address, uint16_t port, int32_t link_value,
                         uint32_t device_id, int32_t* out);
void TransportSelectMachine(int32_t machine);
int32_t TransportSendCommand(uint16_t code, uint16_t sub_code, uint32_t parameter,
                             int32_t timeout_ms);
int32_t TransportReceiveReply(uint16_t* word, uint32_t* value, int32_t timeout_ms);
int32_t TransportSendData(const void* buffer, uint32_t length);
int32_t TransportReceiveData(void* buffer, uint32_t length, int32_t timeout_ms);
int32_t TransportSendBlock(const void* buffer, uint32_t length);
int32_t TransportReceiveBlock(void* buffer, uint32_t length, int32_t timeout_ms);
void TransportPowerOnAll();
void TransportClose();
int32_t TransportPrepareP2p(uint32_t relay_address, uint16_t port, uint32_t device_id,
                            int64_t value, const intptr_t (&args)[6]);
int32_t TransportSetCallback(intptr_t value1, intptr_t value2, intptr_t value3, intptr_t value4);

// The machine whose link the calling thread's transport calls work on: the
// one it selected last, as the transport keeps it per thread. None before
// any selection, and during the calls that work on no machine's link (a
// relay open or preparation, the power-on broadcast), so that the packets
// the trace hook reports on this thread can be told whose they are.
std::optional<int32_t> ThreadLinkMachine();

}  // namespace tolva::transport

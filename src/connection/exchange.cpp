/*
 * Wraps the transport calls so that a failing step records its reason in the context's LastError.
 * An Exchange stores a preset error and selects the machine once; its later steps rely on that
 * selection and report failure as false. The two free functions record errors the same way but
 * return the transport's own result.
 */
#include "connection/exchange.h"

#include "connection/tvlink_adapter.h"
#include "frame/last_error.h"

namespace tolva {

using namespace transport;

// Selects no machine: the caller must have done so, as the Exchange constructor does.
int32_t ExchangeCommand(MachineContext& context, CommandCode code, uint16_t sub_code,
                        uint32_t parameter) {
  const int32_t result =
      TransportSendCommand(static_cast<uint16_t>(code), sub_code, parameter, kExchangeTimeoutMs);
  if (result == 0) context.LastError = kSendFailed;
  return result;
}

int32_t ExchangeReceiveBlock(MachineContext& context, void* bytes, uint32_t length) {
  const int32_t result = TransportReceiveBlock(bytes, length, kExchangeTimeoutMs);
  if (result == 0) context.LastError = kReceiveFailed;
  return result;
}

// The context is kept by reference and must outlive the Exchange.
Exchange::Exchange(MachineContext& context, int32_t machine, int32_t preset) : context_(context) {
  context_.LastError = preset;
  TransportSelectMachine(machine);
}

// Always false, so a step can end in "|| Fail(code)" and store the code only when the transport
// returned 0.
bool Exchange::Fail(int32_t code) {
  context_.LastError = code;
  return false;
}

bool Exchange::Send(CommandCode code, uint16_t sub_code, uint32_t parameter) {
  return ExchangeCommand(context_, code, sub_code, parameter) != 0;
}

bool Exchange::SendData(const void* bytes, uint32_t length) {
  return TransportSendData(bytes, length) != 0 || Fail(kSendFailed);
}

bool Exchange::SendBlock(const void* bytes, uint32_t length) {
  return TransportSendBlock(bytes, length) != 0 || Fail(kSendFailed);
}

bool Exchange::ReceiveData(void* bytes, uint32_t length, int32_t timeout_ms) {
  return TransportReceiveData(bytes, length, timeout_ms) != 0 || Fail(kReceiveFailed);
}

bool Exchange::ReceiveBlock(void* bytes, uint32_t length, int32_t timeout_ms) {
  return TransportReceiveBlock(bytes, length, timeout_ms) != 0 || Fail(kReceiveFailed);
}

bool Exchange::Reply(uint16_t* word, uint32_t* value, int32_t timeout_ms) {
  return TransportReceiveReply(word, value, timeout_ms) != 0 || Fail(kReceiveFailed);
}

bool Exchange::Accepted(uint32_t* value, int32_t timeout_ms) {
  uint16_t word = 0;
  uint32_t reply_value = 0;
  if (!Reply(&word, &reply_value, timeout_ms)) return false;
  // Stored before word is judged, so a refused command still delivers its value; after a failed
  // receive the caller's variable is unchanged.
  if (value != nullptr) *value = reply_value;
  return word != 0;
}

// Belongs at the end of an operation: returning without it leaves the preset in LastError.
int32_t Exchange::Succeed(int32_t result) {
  context_.LastError = kSuccess;
  return result;
}

}  // namespace tolva

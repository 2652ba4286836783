// One command exchange with a terminal, step by step. Every command
// operation follows the same shape:
//
//   Exchange exchange(context, machine);        // LastError 5, select machine
//   if (!exchange.Send(code, sub_code, param)) return 0;          // 2
//   if (!exchange.SendData(bytes, n)) return 0;                   // 2
//   if (!exchange.ReceiveData(bytes, n)) return 0;                // 3
//   if (!exchange.Accepted(&value)) return 0;    // 3, or 5 when refused
//   if (!exchange.ReceiveBlock(bytes, n)) return 0;               // 3
//   return exchange.Succeed();                   // LastError 0, 1
//
// Each failing step leaves its code in LastError and stops the operation:
// there are no retries and nothing is rolled back on the terminal.
#pragma once

#include <cstdint>

#include "connection/command_codes.h"
#include "connection/timeouts.h"
#include "frame/machine_context.h"

namespace tolva {

class Exchange {
 public:
  // Presets LastError (5, or what the operation names) and selects machine.
  Exchange(MachineContext& context, int32_t machine, int32_t preset = 5);

  bool Send(CommandCode code, uint16_t sub_code, uint32_t parameter);
  bool SendData(const void* bytes, uint32_t length);
  bool SendBlock(const void* bytes, uint32_t length);
  bool ReceiveData(void* bytes, uint32_t length, int32_t timeout_ms = kExchangeTimeoutMs);
  bool ReceiveBlock(void* bytes, uint32_t length, int32_t timeout_ms = kExchangeTimeoutMs);
  // Receives the reply without judging its result word.
  bool Reply(uint16_t* word, uint32_t* value, int32_t timeout_ms = kExchangeTimeoutMs);
  // Receives the reply; false also when the terminal refused (word 0), with
  // LastError left at its preset.
  bool Accepted(uint32_t* value = nullptr, int32_t timeout_ms = kExchangeTimeoutMs);
  int32_t Succeed(int32_t result = 1);

 private:
  bool Fail(int32_t code);
  MachineContext& context_;
};

// Sends one command with the exchange time-out; LastError 2 on failure.
// Returns the transport's result.
int32_t ExchangeCommand(MachineContext& context, CommandCode code, uint16_t sub_code,
                        uint32_t parameter);
// Receives one block with the exchange time-out; LastError 3 on failure.
// Returns the transport's result.
int32_t ExchangeReceiveBlock(MachineContext& context, void* bytes, uint32_t length);

}  // namespace tolva

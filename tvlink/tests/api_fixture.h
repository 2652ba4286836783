// A small terminal for the exported-operation tests, and helpers to reach it
// through the host API the way the terminal library does.
#pragma once

#include <tvlink.h>
#include <tvlink/terminal.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tvlink::testing {

inline constexpr uint32_t kLoopback = 0x7F000001;
inline constexpr uint32_t kIdentification = 0x03122960;

// Commands the test terminal knows:
inline constexpr uint16_t kIdentify = 0x52;    // reply value kIdentification
inline constexpr uint16_t kEcho = 0x900;       // reply value = parameter
inline constexpr uint16_t kGiveBlock = 0x901;  // reply value = n, then an n-byte block
inline constexpr uint16_t kTakeBlock = 0x902;  // receive an n-byte block, reply its sum
inline constexpr uint16_t kGiveData = 0x903;   // reply, then n bytes of data
inline constexpr uint16_t kTakeData = 0x904;   // receive n bytes of data, reply their sum
// Anything else is refused (result word 0).

// The bytes of the test blocks: no period that hides a shifted copy.
std::vector<uint8_t> Pattern(size_t size);
uint32_t Sum(const std::vector<uint8_t>& bytes);

// Serves the commands above until the link ends.
void ServeTestCommands(TerminalLink& link);
SessionHandler TestHandler();

std::unique_ptr<TerminalListener> StartTcpTerminal(const ListenOptions& options = {});

// Selects `machine` and opens a TCP link to 127.0.0.1:port.
int32_t OpenTcp(int32_t machine, uint16_t port, int32_t key = 0);
// One exchange on the current machine: command, then its reply.
bool Exchange(uint16_t code, uint32_t parameter, uint32_t& value, int32_t timeout_ms = 5000);
void CloseMachine(int32_t machine);

}  // namespace tvlink::testing

// The terminal side of the log reads, shared by the general and super log
// commands: the count and read position, the record fetch, and the reads
// from a position.
#pragma once

#include <tolvasim/state.h>
#include <tvlink/terminal.h>

namespace tolvasim::logs {

enum class LogKind { General, Super };

// 0x106 / 0x104: the total, then the read position as 4 bytes.
void ServeCount(TerminalState& state, tvlink::TerminalLink& link, LogKind kind);
// 0x107 / 0x105: the total (sub-code 0, parameter 0) or the records.
void ServeRecords(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command& command,
                  LogKind kind);
// 0x1F0 / 0x1F1: the records two position values select.
void ServeFromPosition(TerminalState& state, tvlink::TerminalLink& link, LogKind kind);

}  // namespace tolvasim::logs

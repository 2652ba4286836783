// The messages the outbox holds, as subscribers see them (docs/tolvad.md):
// topics tolva/<terminal>/record and tolva/<terminal>/event, JSON payloads.
// The stores build them inside the transaction that stores their record or
// event, so that what is published is what was stored.
#pragma once

#include <string>

#include "store/store.h"

namespace tolva_collect {

// The terminal's name as one level of the topic tree: '/', '+', '#', '%'
// and control characters as %XX (upper-case hex), everything else as it
// is. An unknown terminal is the empty level (tolva//event), which no
// name encodes to.
std::string TopicLevel(const std::string& terminal);

// {"terminal", "log", "epoch", "position", the values by column name,
// "time"} on tolva/<terminal>/record.
OutboxMessage RecordMessage(const LogBatch& batch, size_t index);

// {"terminal": null, "received", "payload" (the text; bytes that are not
// UTF-8 as U+FFFD), "payload_base64" (the bytes as they came)} on
// tolva//event.
OutboxMessage EventMessage(const PushedEvent& event);

}  // namespace tolva_collect

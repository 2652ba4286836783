#include "publish/outbox_message.h"

#include <tolva_common/base64.h>

#include <cstdio>
#include <nlohmann/json.hpp>

namespace tolva_collect {
namespace {

constexpr const char* kRoot = "tolva/";

// Invalid UTF-8 (a terminal's text need not be) becomes U+FFFD rather than
// an exception: the payload's bytes travel as base64 beside it.
std::string Dumped(const nlohmann::ordered_json& json) {
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string TopicLevel(const std::string& terminal) {
  std::string level;
  for (const char c : terminal) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '+' || c == '#' || c == '%' || byte < 0x20 || byte == 0x7f) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      level += escaped;
    } else {
      level += c;
    }
  }
  return level;
}

OutboxMessage RecordMessage(const LogBatch& batch, size_t index) {
  const LogTable& table = TableOf(batch.kind);
  const LogRecord& record = batch.records.at(index);
  nlohmann::ordered_json json{{"terminal", batch.terminal},
                              {"log", table.name},
                              {"epoch", batch.epoch},
                              {"position", batch.first_position + static_cast<int64_t>(index)}};
  for (size_t i = 0; i < table.columns.size() && i < record.values.size(); ++i) {
    json[table.columns[i]] = record.values[i];
  }
  json["time"] = record.time;
  return {0, kRoot + TopicLevel(batch.terminal) + "/record", Dumped(json)};
}

OutboxMessage EventMessage(const PushedEvent& event) {
  const nlohmann::ordered_json json{
      {"terminal", nullptr},
      {"received", event.received},
      {"payload", event.payload},
      {"payload_base64", tolva::common::Base64Encode(
                             std::vector<uint8_t>(event.payload.begin(), event.payload.end()))}};
  return {0, std::string(kRoot) + "/event", Dumped(json)};
}

}  // namespace tolva_collect

/*
 * Turns a record's key into URL-safe text and back. Both directions use the same five-element JSON
 * array: log name, time, terminal, epoch, position. Changing its order on one side alone breaks
 * paging.
 */
#include "http/record_cursor.h"

#include <tolva_common/base64.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "http/replies.h"

namespace tolvad {

std::string EncodeCursor(tolva_collect::LogKind kind, const tolva_collect::RecordKey& key) {
  const std::string text = nlohmann::json{tolva_collect::TableOf(kind).name, key.time, key.terminal,
                                          key.epoch, key.position}
                               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string coded = tolva::common::Base64Encode(std::vector<uint8_t>(text.begin(), text.end()));
  std::replace(coded.begin(), coded.end(), '+', '-');
  // Together with dropping the '=' padding, this leaves nothing to escape in a query string.
  std::replace(coded.begin(), coded.end(), '/', '_');
  while (!coded.empty() && coded.back() == '=') coded.pop_back();
  return coded;
}

tolva_collect::RecordKey DecodeCursor(tolva_collect::LogKind kind, const std::string& cursor) {
  const BadInput bad("cursor", "cursor is not one this service handed out for this log");
  if (cursor.size() > 2048) throw bad;
  std::string coded = cursor;
  // Undoes the encoding in reverse: a cursor of 10 characters gets two '=' back to reach 12.
  std::replace(coded.begin(), coded.end(), '-', '+');
  std::replace(coded.begin(), coded.end(), '_', '/');
  while (coded.size() % 4 != 0) coded += '=';
  const auto bytes = tolva::common::Base64Decode(coded);
  if (!bytes) throw bad;
  const nlohmann::json key =
      nlohmann::json::parse(std::string(bytes->begin(), bytes->end()), nullptr, false);
  // Unparsable text is no array and fails here; so does a general cursor sent with log=super.
  if (!key.is_array() || key.size() != 5 || key[0] != tolva_collect::TableOf(kind).name ||
      !key[1].is_string() || !key[2].is_string() || !key[3].is_number_integer() ||
      !key[4].is_number_integer()) {
    throw bad;
  }
  return {key[1], key[2], key[3], key[4]};
}

}  // namespace tolvad

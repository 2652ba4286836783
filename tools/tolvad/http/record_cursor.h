// A page's cursor: where the page ended (the last record's key, and its
// log), opaque to clients as URL-safe base64 of JSON. Pages go by the key,
// not by an offset, so records stored while a client pages are neither
// repeated nor make it skip one.
#pragma once

#include <string>

#include "store/store.h"

namespace tolvad {

std::string EncodeCursor(tolva_collect::LogKind kind, const tolva_collect::RecordKey& key);
// BadInput naming "cursor" when it is not one, or another log's.
tolva_collect::RecordKey DecodeCursor(tolva_collect::LogKind kind, const std::string& cursor);

}  // namespace tolvad

// The store in an SQLite file, through libsqlite3: write-ahead log, every
// commit synchronous, prepared statements.
#pragma once

#include <filesystem>
#include <memory>

#include "store/store.h"

namespace tolva_collect {

std::unique_ptr<Store> OpenSqliteStore(const std::filesystem::path& file);

}  // namespace tolva_collect

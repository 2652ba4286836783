// The store in a PostgreSQL database, through libpq: a batch goes in by COPY
// into a table of the transaction's own, then into its log table in one
// statement. A connection that broke is opened again at the next call.
#pragma once

#include <memory>
#include <string>

#include "store/store.h"

namespace tolva_collect {

// conninfo: libpq's connection string or URI (postgresql://..., a unix
// socket folder as host= included).
std::unique_ptr<Store> OpenPostgresStore(const std::string& conninfo);

}  // namespace tolva_collect

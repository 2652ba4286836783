#include <string_view>

#include "store/postgres_store.h"
#include "store/sqlite_store.h"
#include "store/store.h"

namespace tolva_collect {

std::unique_ptr<Store> OpenStore(const std::string& url) {
  constexpr std::string_view kSqlite = "sqlite:";
  if (url.rfind(kSqlite, 0) == 0 && url.size() > kSqlite.size()) {
    return OpenSqliteStore(url.substr(kSqlite.size()));
  }
  // libpq takes its URIs as they are, a unix socket folder as host= included.
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
    return OpenPostgresStore(url);
  }
  throw StoreError("the database '" + url +
                   "' is not a URL this program takes (sqlite:PATH or postgresql://...)");
}

}  // namespace tolva_collect

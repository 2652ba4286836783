#include <string_view>

#include "store/sqlite_store.h"
#include "store/store.h"

namespace tolva_collect {

std::unique_ptr<Store> OpenStore(const std::string& url) {
  constexpr std::string_view kSqlite = "sqlite:";
  if (url.rfind(kSqlite, 0) == 0 && url.size() > kSqlite.size()) {
    return OpenSqliteStore(url.substr(kSqlite.size()));
  }
  if (url.rfind("postgresql:", 0) == 0 || url.rfind("postgres:", 0) == 0) {
    throw StoreError("PostgreSQL databases are not supported by this build yet: use sqlite:PATH");
  }
  throw StoreError("the database '" + url + "' is not a URL this program takes (sqlite:PATH)");
}

}  // namespace tolva_collect

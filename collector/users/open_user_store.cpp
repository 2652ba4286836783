#include "store/store.h"
#include "users/user_store_kinds.h"

namespace tolva_collect {

std::unique_ptr<UserStore> OpenUserStore(const std::string& url, const std::string& holder) {
  // The collection store migrates the schema, users tables included, and
  // refuses a database newer than this program.
  OpenStore(url);
  if (url.rfind("sqlite:", 0) == 0) return OpenSqliteUserStore(url.substr(7), holder);
  return OpenPostgresUserStore(url, holder);
}

}  // namespace tolva_collect

// The two kinds of users store, which OpenUserStore picks by the URL.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "users/user_store.h"

namespace tolva_collect {

std::unique_ptr<UserStore> OpenSqliteUserStore(const std::filesystem::path& file,
                                               const std::string& holder);
std::unique_ptr<UserStore> OpenPostgresUserStore(const std::string& conninfo,
                                                 const std::string& holder);

}  // namespace tolva_collect

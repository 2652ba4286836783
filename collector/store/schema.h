// The schema's migrations, oldest first: migration i (from 1) brings a
// database from version i - 1 to i. A released migration never changes;
// a change to the schema is a new one at the end.
#pragma once

#include <string_view>
#include <vector>

namespace tolva_collect {

const std::vector<std::string_view>& SqliteMigrations();
const std::vector<std::string_view>& PostgresMigrations();

}  // namespace tolva_collect

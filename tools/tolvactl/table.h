// Records as an aligned table or as comma-separated values.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tolvactl {

struct Columns {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
  // Numbers are right-aligned; a last column of text (a time) left-aligned.
  bool last_is_text = true;
};

void PrintTable(std::ostream& out, const Columns& columns);
void PrintCsv(std::ostream& out, const Columns& columns);

}  // namespace tolvactl

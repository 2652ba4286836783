/*
 * Prints a header and rows either as an aligned table or as comma-separated lines. The table needs
 * two passes, one to find the widest cell of each column and one to print.
 */
#include "table.h"

#include <algorithm>
#include <ostream>

namespace tolvactl {

void PrintTable(std::ostream& out, const Columns& columns) {
  std::vector<size_t> widths;
  for (const std::string& name : columns.names) widths.push_back(name.size());
  for (const auto& row : columns.rows) {
    // A row may have no more cells than there are names, since widths has one entry per name.
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i != 0) text += "  ";
      // The subtraction cannot wrap below zero, because widths already covers the names and all
      // rows.
      const std::string pad(widths[i] - cells[i].size(), ' ');
      const bool left = columns.last_is_text && i + 1 == cells.size();
      // Cells are right-aligned except a last column of text, whose padding is then trimmed off
      // the end of the line.
      text += left ? cells[i] + pad : pad + cells[i];
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out << text << '\n';
  };
  line(columns.names);
  for (const auto& row : columns.rows) line(row);
}

void PrintCsv(std::ostream& out, const Columns& columns) {
  auto line = [&](const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) out << (i ? "," : "") << cells[i];
    out << '\n';
  };
  line(columns.names);
  for (const auto& row : columns.rows) line(row);
}

}  // namespace tolvactl

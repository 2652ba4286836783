#include "store/log_record.h"

#include <string_view>

namespace tolva_collect {

const LogTable& TableOf(LogKind kind) {
  // "terminal" is the stored terminal's name; the record's own terminal
  // field is terminal_number.
  static const LogTable kGeneral{"general_records",
                                 "general",
                                 {"terminal_number", "enroll", "enroll_terminal", "verify_mode"}};
  static const LogTable kSuper{"super_records",
                               "super",
                               {"terminal_number", "manager", "manager_terminal", "target",
                                "target_terminal", "manipulation", "backup"}};
  return kind == LogKind::General ? kGeneral : kSuper;
}

bool SameRecord(LogKind kind, const LogRecord& a, const LogRecord& b) {
  const LogTable& table = TableOf(kind);
  if (a.time != b.time || a.values.size() != b.values.size()) return false;
  for (size_t i = 0; i < a.values.size() && i < table.columns.size(); ++i) {
    const std::string_view column = table.columns[i];
    if (column == "terminal_number" || column.ends_with("_terminal")) continue;
    if (a.values[i] != b.values[i]) return false;
  }
  return true;
}

}  // namespace tolva_collect

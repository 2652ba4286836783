#include "store/log_record.h"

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

}  // namespace tolva_collect

#include "link/link.h"

namespace tvlink {

const char* IoStatusName(IoStatus status) {
  switch (status) {
    case IoStatus::kOk:
      return "ok";
    case IoStatus::kTimeout:
      return "time-out";
    case IoStatus::kClosed:
      return "closed";
    case IoStatus::kError:
      return "error";
    case IoStatus::kDamaged:
      return "damaged packet";
  }
  return "?";
}

}  // namespace tvlink

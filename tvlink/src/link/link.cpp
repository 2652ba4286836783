/*
 * Supplies the fallbacks for links without gathered or scattered calls of their own, and the
 * printable status names.
 */
#include "link/link.h"

#include <cstring>
#include <vector>

namespace tvlink {

IoStatus Link::WritePieces(std::span<const std::span<const uint8_t>> pieces, Deadline deadline) {
  std::vector<uint8_t> joined;
  for (const auto& piece : pieces) joined.insert(joined.end(), piece.begin(), piece.end());
  return Write(joined, deadline);
}

// The spill is left untouched, so `got` never exceeds the size of `first`.
IoStatus Link::ReadSpill(std::span<uint8_t> first, std::span<uint8_t>, size_t& got,
                         Deadline deadline) {
  return Read(first, got, deadline);
}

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
  // Reached only by a value outside the enumeration, since each enumerator returns above.
  return "?";
}

}  // namespace tvlink

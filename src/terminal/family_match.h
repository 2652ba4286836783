// Which terminals a row of a table applies to, by family (DeviceType) and
// firmware version (DeviceVersion). Every table that varies by terminal
// (log formats, bells, long settings, enroll number limits, ...) says it
// with one of these:
//
//   FamilyMatch::Any()                                  every family, every version
//   FamilyMatch::Of(7)                                  family 7, every version
//   FamilyMatch::OfVersion(3, VersionTest::Is, 0x312)   family 3, version 0x312 only
//   FamilyMatch::OfVersion(3, VersionTest::AtLeast, 2)  family 3, version 2 and up
//   FamilyMatch::OfVersion(7, VersionTest::Below, 0x10) family 7, versions under 0x10
//   FamilyMatch::OfVersion(3, VersionTest::Above, 5)    family 3, versions over 5
//
// Versions compare as the signed 32-bit DeviceVersion. A table is a list of
// rows tried in order, the first match winning (FirstMatch), so a row for
// particular versions comes before the row for the rest of its family, and
// a table's catch-all row, if it has one, comes last.
#pragma once

#include <cstdint>
#include <iterator>

#include "frame/machine_context.h"

namespace tolva {

enum class VersionTest : uint8_t { Any, Is, AtLeast, Below, Above };

struct FamilyMatch {
  static constexpr int32_t kAnyFamily = -1;

  int32_t Family = kAnyFamily;  // kAnyFamily matches every family
  VersionTest Test = VersionTest::Any;
  int32_t Version = 0;  // what Test compares the terminal's version with

  static constexpr FamilyMatch Any() { return {}; }
  static constexpr FamilyMatch Of(int32_t family) { return {family, VersionTest::Any, 0}; }
  static constexpr FamilyMatch OfVersion(int32_t family, VersionTest test, int32_t version) {
    return {family, test, version};
  }

  constexpr bool Matches(int32_t family, int32_t version) const {
    if (Family != kAnyFamily && Family != family) return false;
    switch (Test) {
      case VersionTest::Any:
        return true;
      case VersionTest::Is:
        return version == Version;
      case VersionTest::AtLeast:
        return version >= Version;
      case VersionTest::Below:
        return version < Version;
      case VersionTest::Above:
        return version > Version;
    }
    return false;
  }

  bool Matches(const MachineContext& context) const {
    return Matches(context.DeviceType, context.DeviceVersion);
  }
};

// The first row whose Applies matches the terminal; null when none does.
// Rows is any array of structs with a FamilyMatch member named Applies.
template <typename Rows>
auto FirstMatch(const Rows& rows, int32_t family, int32_t version) -> decltype(&*std::begin(rows)) {
  for (const auto& row : rows) {
    if (row.Applies.Matches(family, version)) return &row;
  }
  return nullptr;
}

template <typename Rows>
auto FirstMatch(const Rows& rows, const MachineContext& context) {
  return FirstMatch(rows, context.DeviceType, context.DeviceVersion);
}

}  // namespace tolva

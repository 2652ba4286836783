#include "enroll/user_list_forms.h"

#include <array>

#include "terminal/family_match.h"

namespace tolva::enroll {
namespace {

constexpr UserRecordForm kNarrow{8, std::nullopt, 5, 1};
constexpr UserRecordForm kWide{12, uint32_t{4}, 9, 1};
constexpr UserRecordForm kNarrowInBatches{8, std::nullopt, 5, 10};

struct UserListFormRow {
  FamilyMatch Applies;
  const UserRecordForm* Form;
};

// Specific rows must stay above the Any row. That row also guarantees a match, which
// UserRecordFormOf relies on when it dereferences the result untested.
constexpr std::array<UserListFormRow, 6> kForms{{
    {FamilyMatch::OfVersion(8, VersionTest::Is, 1), &kWide},
    {FamilyMatch::OfVersion(3, VersionTest::Is, 0x312), &kWide},
    {FamilyMatch::OfVersion(2, VersionTest::Is, 0x12), &kWide},
    {FamilyMatch::OfVersion(7, VersionTest::AtLeast, 0x10), &kWide},
    {FamilyMatch::OfVersion(3, VersionTest::Is, 0x221), &kNarrowInBatches},
    {FamilyMatch::Any(), &kNarrow},
}};

// The first rule whose bits are all set in the status byte decides.
struct StatusRule {
  uint8_t WhenSet;
  uint8_t Keep;
  int32_t Add;
};
// 0x13 has bit 0x10 set and gives 3 + 257 = 260; 0x03 falls to the second rule and gives 3 + 1 =
// 4.
constexpr std::array<StatusRule, 2> kStatusRules{{{0x10, 0x0F, 257}, {0x00, 0xFF, 1}}};

}  // namespace

const UserRecordForm& UserRecordFormOf(const MachineContext& context) {
  return *FirstMatch(kForms, context)->Form;
}

int32_t UserStatusValue(uint8_t status_byte) {
  for (const StatusRule& rule : kStatusRules) {
    if ((status_byte & rule.WhenSet) == rule.WhenSet) return (status_byte & rule.Keep) + rule.Add;
  }
  return status_byte + 1;  // not reached: the last rule takes every byte
}

}  // namespace tolva::enroll

#include <limits>
#include <tuple>

#include "users/user_store.h"

namespace tolva_collect {
namespace {

constexpr int64_t kHighestValue = std::numeric_limits<uint32_t>::max();

}  // namespace

void DesiredBuilder::Unusable(int64_t enroll, const std::string& why) {
  users_.users.erase(enroll);
  users_.unusable.emplace(enroll, why);
}

void DesiredBuilder::Row(int64_t enroll, std::string name, int64_t privilege,
                         std::optional<int64_t> password, std::optional<int64_t> card,
                         std::string department) {
  UserRecord user;
  user.enroll_number = enroll;
  user.name = std::move(name);
  user.privilege = privilege >= 0 && privilege <= 4 ? static_cast<int32_t>(privilege) : -1;
  user.department = std::move(department);
  for (const auto& [slot, value, what] :
       {std::tuple{kPasswordSlot, password, "password"}, std::tuple{kCardSlot, card, "card"}}) {
    if (!value) continue;
    if (*value < 0 || *value > kHighestValue) {
      Unusable(enroll, std::string(what) + " is outside 0..4294967295");
      return;
    }
    user.slots[slot] = ValueBytes(static_cast<uint32_t>(*value));
  }
  if (const std::string problem = ProblemOf(user); !problem.empty()) {
    Unusable(enroll, problem);
    return;
  }
  users_.users[enroll] = std::move(user);
}

void DesiredBuilder::Credential(int64_t enroll, int64_t slot, SlotBytes data) {
  if (users_.unusable.count(enroll) != 0) return;
  const auto user = users_.users.find(enroll);
  if (user == users_.users.end()) return;  // a row of no user: the schema's keys forbid it
  if (slot == kPasswordSlot || slot == kCardSlot || slot < 0 || slot > 17 ||
      user->second.slots.count(static_cast<int32_t>(slot)) != 0) {
    Unusable(enroll, "user_templates holds slot " + std::to_string(slot) +
                         ", which is kept elsewhere or no credential slot");
    return;
  }
  user->second.slots[static_cast<int32_t>(slot)] = std::move(data);
  if (const std::string problem = ProblemOf(user->second); !problem.empty()) {
    Unusable(enroll, problem);
  }
}

DesiredUsers DesiredBuilder::Take() { return std::move(users_); }

}  // namespace tolva_collect

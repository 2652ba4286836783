#include "users/terminal_users.h"

#include <tolva.h>
#include <tolva_common/utf.h>
#include <tolva_errors.h>

#include "collect/terminal_link.h"

namespace tolva_collect {
namespace {

std::string Words(int32_t code) {
  const char* words = TolvaLastErrorWords(code);
  return words != nullptr ? words : "last error " + std::to_string(code);
}

std::string ReasonOf(int32_t machine) { return Words(LastError(machine)); }

// A BSTR of UTF-8 text, freed when it goes.
class NameBstr {
 public:
  explicit NameBstr(const std::string& utf8) {
    const std::u16string units = tolva::common::Utf16FromUtf8(utf8);
    text_ = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(units.data()),
                              static_cast<uint32_t>(units.size()));
    if (text_ == nullptr) throw CollectError("out of memory");
  }
  ~NameBstr() { SysFreeString(text_); }
  NameBstr(const NameBstr&) = delete;
  NameBstr& operator=(const NameBstr&) = delete;
  BSTR* get() { return &text_; }

 private:
  BSTR text_ = nullptr;
};

// The user's name as UTF-8; false when the terminal does not answer it.
bool ReadName(int32_t machine, int64_t enroll, std::string& name) {
  BSTR text = nullptr;
  if (_GetUserName1(machine, static_cast<int32_t>(enroll), &text) == 0) return false;
  name = tolva::common::Utf8FromUtf16(
      {reinterpret_cast<const char16_t*>(text), text != nullptr ? SysStringLen(text) : 0});
  SysFreeString(text);
  return true;
}

// Send and receive failures end the link for the rest of the sync; a
// refusal is the one action's.
bool LinkLost(int32_t code) { return code == TOLVA_SEND_FAILED || code == TOLVA_RECEIVE_FAILED; }

}  // namespace

int64_t EnrollLimit(int32_t machine) {
  int32_t family = 0, version = 0;
  TolvaGetMachineIdentity(machine, &family, &version);
  for (const int32_t wide : {2, 3, 4, 7, 8, 10, 11}) {
    if (family == wide) return 99999999;
  }
  return 65535;
}

std::map<int64_t, UserRecord> ReadTerminalUsers(int32_t machine) {
  if (_ReadAllUserID(machine) == 0) {
    throw CollectError("the user list did not arrive: " + ReasonOf(machine));
  }
  std::map<int64_t, UserRecord> users;
  int32_t enroll = 0, number = 0, slot = 0, privilege = 0, status = 0;
  while (_GetAllUserID(machine, &enroll, &number, &slot, &privilege, &status) != 0) {
    UserRecord& user = users[enroll];
    if (user.slots.empty()) user.privilege = privilege;
    user.enroll_number = enroll;
    user.slots[slot];
  }
  for (auto& [enroll_number, user] : users) {
    for (auto& [listed, bytes] : user.slots) {
      if (!IsSyncedSlot(listed)) continue;
      const size_t size = BytesOfSlot(listed);
      SlotBytes data(IsValueSlot(listed) ? 0 : size);
      int32_t value = 0, answered_privilege = user.privilege;
      if (_GetEnrollData1(machine, static_cast<int32_t>(enroll_number), listed, &answered_privilege,
                          data.empty() ? nullptr : data.data(), &value) == 0) {
        throw CollectError("user " + std::to_string(enroll_number) + " credential " +
                           std::to_string(listed) + " did not arrive: " + ReasonOf(machine));
      }
      bytes = IsValueSlot(listed) ? ValueBytes(static_cast<uint32_t>(value)) : std::move(data);
      user.privilege = answered_privilege;
    }
    if (!ReadName(machine, enroll_number, user.name)) {
      throw CollectError("user " + std::to_string(enroll_number) +
                         "'s name did not arrive: " + ReasonOf(machine));
    }
  }
  return users;
}

ActionOutcome ApplyAction(int32_t machine, const UserAction& action) {
  const auto enroll = static_cast<int32_t>(action.enroll_number);
  int32_t done = 0;
  switch (action.kind) {
    case ActionKind::WriteSlot: {
      // The table's bytes were checked against the slot's size when read;
      // the library reads exactly that many.
      if (action.bytes == nullptr || action.bytes->size() != BytesOfSlot(action.slot)) {
        return {"failed", "the table holds no bytes of this slot's size", {}, false};
      }
      SlotBytes bytes = *action.bytes;
      done = IsValueSlot(action.slot)
                 ? _SetEnrollData1(machine, enroll, action.slot, action.privilege, nullptr,
                                   static_cast<int32_t>(ValueOf(bytes)))
                 : _SetEnrollData1(machine, enroll, action.slot, action.privilege, bytes.data(), 0);
      break;
    }
    case ActionKind::DeleteSlot:
      done = _DeleteEnrollData(machine, enroll, 0, action.slot);
      break;
    case ActionKind::SetPrivilege:
      done = _ModifyPrivilege(machine, enroll, 0, action.slot, action.privilege);
      break;
    case ActionKind::SetName: {
      NameBstr name(action.name);
      done = _SetUserName1(machine, enroll, name.get());
      if (done == 0) break;
      // The terminal keeps what its form holds: a name cut short, or its
      // characters the code page lacks as question marks, is no success.
      std::string stored;
      if (!ReadName(machine, action.enroll_number, stored)) {
        done = 0;
        break;
      }
      if (stored != action.name) {
        return {"not held", "stored as '" + stored + "'", stored, false};
      }
      return {"ok", {}, stored, false};
    }
  }
  if (done != 0) return {"ok", {}, {}, false};
  const int32_t code = LastError(machine);
  return {"failed", Words(code), {}, LinkLost(code)};
}

}  // namespace tolva_collect

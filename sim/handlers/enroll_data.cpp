// 0x101 read, 0x102 write and 0x103 delete one credential; 0x127 and 0x128
// read and write credential 16. The sub-code names the kind of credential;
// for fingerprints the parameter carries the finger (backup number) in its
// top four bits, for every other kind it is the enroll number alone.
#include <tolvasim/handlers.h>

#include <algorithm>
#include <array>
#include <optional>

namespace tolvasim {
namespace {

// How long the terminal waits for the host's data phases.
constexpr int32_t kHostDataTimeoutMs = 10000;
// The reply value of a write the terminal has no room for.
constexpr uint32_t kStoreFull = 3;
constexpr uint16_t kFingerprintKind = 1;

struct SubCodeSlot {
  uint16_t sub_code;
  uint32_t backup_number;
};

// The credential kinds by sub-code, reading and deleting. Fingerprints (1)
// take their backup number from the parameter.
constexpr std::array<SubCodeSlot, 5> kReadSlots{{{2, 10}, {3, 11}, {6, 14}, {7, 15}, {9, 17}}};
constexpr std::array<SubCodeSlot, 7> kDeleteSlots{
    {{2, 10}, {3, 11}, {4, 13}, {5, 12}, {6, 14}, {7, 15}, {9, 17}}};

struct Target {
  uint32_t enroll_number;
  uint32_t backup_number;
};

template <size_t N>
std::optional<Target> TargetOf(const std::array<SubCodeSlot, N>& slots, uint16_t kind,
                               uint32_t parameter) {
  if (kind == kFingerprintKind) {
    const uint32_t finger = parameter >> 28;
    if (finger > kLastFingerprint) return std::nullopt;
    return Target{parameter & 0x0FFFFFFFu, finger};
  }
  for (const SubCodeSlot& slot : slots) {
    if (slot.sub_code == kind) return Target{parameter, slot.backup_number};
  }
  return std::nullopt;
}

std::array<uint8_t, 4> Le32(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

uint32_t FromLe32(const uint8_t* bytes) {
  return bytes[0] | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

void Read(TerminalState& state, tvlink::TerminalLink& link, const Target& target) {
  const auto user = state.users.users.find(target.enroll_number);
  const Credential* credential =
      FindCredential(state.users, target.enroll_number, target.backup_number);
  if (credential == nullptr) {
    Refuse(link);
    return;
  }
  if (!link.SendReply(1, user->second.privilege)) return;
  if (SlotDataOf(target.backup_number) == SlotData::kValue) {
    link.SendData(Le32(credential->value));
    return;
  }
  // A credential enrolled without data in the state file reads as zeros.
  std::vector<uint8_t> data = credential->data;
  data.resize(SlotBytes(target.backup_number), 0);
  link.SendBlock(data);
}

void ReadCredential(TerminalState& state, tvlink::TerminalLink& link,
                    const tvlink::Command& command) {
  const std::optional<Target> target = TargetOf(kReadSlots, command.sub_code, command.parameter);
  if (!target) {
    Refuse(link);
    return;
  }
  Read(state, link, *target);
}

void ReadCredential16(TerminalState& state, tvlink::TerminalLink& link,
                      const tvlink::Command& command) {
  if (command.sub_code != 0) {
    Refuse(link);
    return;
  }
  Read(state, link, {command.parameter, 16});
}

uint32_t CountFingerprints(const TerminalState& state) {
  uint32_t count = 0;
  for (const auto& [number, user] : state.users.users) {
    for (const auto& [backup_number, credential] : user.credentials) {
      if (backup_number <= kLastFingerprint) ++count;
    }
  }
  return count;
}

// True when storing the credential needs room the terminal does not have.
bool NoRoomFor(const TerminalState& state, const Target& target) {
  const auto user = state.users.users.find(target.enroll_number);
  if (user == state.users.users.end()) {
    if (state.users.users.size() >= state.device.user_capacity) return true;
  } else if (user->second.credentials.contains(target.backup_number)) {
    return false;
  }
  return target.backup_number <= kLastFingerprint &&
         CountFingerprints(state) >= state.device.fingerprint_capacity;
}

// Keeps what the host sent; a write to a new enroll number enrolls that user.
void Store(TerminalState& state, const Target& target, std::optional<uint32_t> privilege,
           std::vector<uint8_t> bytes) {
  User& user = state.users.users[target.enroll_number];
  if (privilege) user.privilege = *privilege;
  Credential& credential = user.credentials[target.backup_number];
  if (SlotDataOf(target.backup_number) == SlotData::kValue) {
    credential.value = FromLe32(bytes.data());
  } else {
    credential.data = std::move(bytes);
  }
}

// Receives the credential's data phase: a block for templates and the large
// record, 4 bytes of data for the values.
bool ReceiveCredential(tvlink::TerminalLink& link, uint32_t backup_number,
                       std::vector<uint8_t>& bytes) {
  bytes.assign(SlotBytes(backup_number), 0);
  if (SlotDataOf(backup_number) == SlotData::kValue) {
    return link.ReceiveData(bytes, kHostDataTimeoutMs);
  }
  return link.ReceiveBlock(bytes, kHostDataTimeoutMs);
}

void Write(TerminalState& state, tvlink::TerminalLink& link, const Target& target,
           std::optional<uint32_t> privilege) {
  if (!link.SendReply(1, 0)) return;
  std::vector<uint8_t> bytes;
  if (!ReceiveCredential(link, target.backup_number, bytes)) return;
  if (NoRoomFor(state, target)) {
    link.SendReply(0, kStoreFull);
    return;
  }
  Store(state, target, privilege, std::move(bytes));
  link.SendReply(1, 0);
}

// The large record travels as two blocks, each behind the same command: the
// first is taken and answered, the second is the record kept.
void WriteLargeRecord(TerminalState& state, tvlink::TerminalLink& link, const Target& target,
                      uint32_t privilege) {
  std::optional<uint32_t>& pending = state.users.large_record_pending;
  if (pending != target.enroll_number) {
    if (!link.SendReply(1, 0)) return;
    std::vector<uint8_t> first;
    if (!ReceiveCredential(link, target.backup_number, first)) return;
    pending = target.enroll_number;
    link.SendReply(1, 0);
    return;
  }
  pending.reset();
  Write(state, link, target, privilege);
}

void WriteCredential(TerminalState& state, tvlink::TerminalLink& link,
                     const tvlink::Command& command) {
  const auto kind = static_cast<uint16_t>(command.sub_code & 0x0F);
  const uint32_t privilege = command.sub_code >> 4;
  // Fingerprints come with bit 0 set or clear; the terminal stores both alike.
  const uint16_t read_kind = kind == 0 ? kFingerprintKind : kind;
  const std::optional<Target> target = TargetOf(kReadSlots, read_kind, command.parameter);
  if (!target || privilege > kMaxPrivilege || target->enroll_number == 0) {
    Refuse(link);
    return;
  }
  if (target->backup_number == kLargeRecordSlot) {
    WriteLargeRecord(state, link, *target, privilege);
    return;
  }
  Write(state, link, *target, privilege);
}

void WriteCredential16(TerminalState& state, tvlink::TerminalLink& link,
                       const tvlink::Command& command) {
  if (command.sub_code != 0 || command.parameter == 0) {
    Refuse(link);
    return;
  }
  Write(state, link, {command.parameter, 16}, std::nullopt);
}

// The user stays enrolled (with name and privilege) when its last credential
// goes.
void DeleteCredential(TerminalState& state, tvlink::TerminalLink& link,
                      const tvlink::Command& command) {
  const std::optional<Target> target = TargetOf(kDeleteSlots, command.sub_code, command.parameter);
  if (!target ||
      FindCredential(state.users, target->enroll_number, target->backup_number) == nullptr) {
    Refuse(link);
    return;
  }
  state.users.users.at(target->enroll_number).credentials.erase(target->backup_number);
  link.SendReply(1, 0);
}

}  // namespace
}  // namespace tolvasim

TOLVASIM_HANDLERS(enroll_data) {
  registry.Add(0x101, tolvasim::ReadCredential);
  registry.Add(0x102, tolvasim::WriteCredential);
  registry.Add(0x103, tolvasim::DeleteCredential);
  registry.Add(0x127, tolvasim::ReadCredential16);
  registry.Add(0x128, tolvasim::WriteCredential16);
}

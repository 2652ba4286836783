// 0x112 the list of enrolled credentials: sub-code 0 the count, sub-code 1
// (parameter: how many the host takes) the records, one per credential in
// enroll-number and backup-number order, in the family's record form.
#include <tolvasim/handlers.h>

#include <algorithm>
#include <vector>

namespace tolvasim {
namespace {

enum class ListForm { kNarrow, kWide, kNarrowInBatches };

constexpr uint32_t kBatches = 10;
// Status byte: bit 4 when the user or the credential is switched off, bit 0
// for a duress fingerprint.
constexpr uint8_t kStatusDisabled = 0x10;
constexpr uint8_t kStatusDuress = 0x01;

ListForm FormOf(const Identity& identity) {
  const uint32_t v = identity.version;
  switch (identity.family) {
    case 2:
      return v == 0x12 ? ListForm::kWide : ListForm::kNarrow;
    case 3:
      if (v == 0x312) return ListForm::kWide;
      return v == 0x221 ? ListForm::kNarrowInBatches : ListForm::kNarrow;
    case 7:
      return v >= 0x10 ? ListForm::kWide : ListForm::kNarrow;
    case 8:
      return v == 1 ? ListForm::kWide : ListForm::kNarrow;
    default:
      return ListForm::kNarrow;
  }
}

uint32_t CredentialCount(const TerminalState& state) {
  size_t count = 0;
  for (const auto& [number, user] : state.users.users) count += user.credentials.size();
  return static_cast<uint32_t>(std::min<size_t>(count, UINT32_MAX));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The first `wanted` records: narrow ones are enroll number, a spare byte,
// backup number, privilege and status; wide ones carry the terminal's own
// number (setting 1) behind the enroll number.
std::vector<uint8_t> Records(const TerminalState& state, bool wide, uint32_t wanted) {
  std::vector<uint8_t> out;
  out.reserve(size_t{wanted} * (wide ? 12 : 8));
  uint32_t made = 0;
  for (const auto& [enroll_number, user] : state.users.users) {
    for (const auto& [backup_number, credential] : user.credentials) {
      if (made++ == wanted) return out;
      PutLe32(out, enroll_number);
      if (wide) PutLe32(out, state.device.settings[0]);
      uint8_t status = 0;
      if (!user.enabled || !credential.enabled) status |= kStatusDisabled;
      if (credential.duress) status |= kStatusDuress;
      out.insert(out.end(), {0, static_cast<uint8_t>(backup_number),
                             static_cast<uint8_t>(user.privilege), status});
    }
  }
  return out;
}

void ListUsers(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command& command) {
  const uint32_t total = CredentialCount(state);
  if (command.sub_code == 0) {
    link.SendReply(1, total);
    return;
  }
  if (command.sub_code != 1) {
    Refuse(link);
    return;
  }
  const uint32_t n = std::min(command.parameter, total);
  const ListForm form = FormOf(state.identity.identity);
  const std::vector<uint8_t> records = Records(state, form == ListForm::kWide, n);
  if (form != ListForm::kNarrowInBatches) {
    if (link.SendReply(1, n)) link.SendBlock(records);
    return;
  }
  // Ten batches as even as they come; an empty one sends no block.
  const std::span<const uint8_t> all(records);
  uint32_t sent = 0;
  for (uint32_t batch = 0; batch < kBatches; ++batch) {
    const uint32_t count = n / kBatches + (batch < n % kBatches ? 1 : 0);
    if (!link.SendReply(1, count)) return;
    if (count != 0 && !link.SendBlock(all.subspan(size_t{sent} * 8, size_t{count} * 8))) return;
    sent += count;
  }
}

}  // namespace
}  // namespace tolvasim

TOLVASIM_HANDLERS(user_list) { registry.Add(0x112, tolvasim::ListUsers); }

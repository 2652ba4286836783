/*
 * Reads, writes and generates the users of a terminal and their credentials. The backup number of
 * a credential decides through SlotDataOf what it holds: bytes, a number or nothing, and the JSON
 * code follows that choice in both directions. A users section may be a plain list, or an object
 * that asks for generated users and adds listed ones on top. Saving writes the plain list, so
 * generated users become ordinary entries.
 */
#include <tolva_common/base64.h>
#include <tolvasim/state.h>
#include <tolvasim/user_store.h>

#include <array>
#include <random>
#include <stdexcept>

namespace tolvasim {

using nlohmann::json;

namespace {

// Adding or reordering names changes which names a given seed produces.
constexpr std::array<const char*, 12> kGivenNames{"Ana",  "Bruno", "Carla", "Diego",
                                                  "Elif", "Farid", "Greta", "Hana",
                                                  "Iván", "Joana", "Kenji", "Léa"};
constexpr std::array<const char*, 10> kFamilyNames{"Lima",  "Costa", "Novak", "Ortiz",  "Park",
                                                   "Quinn", "Rossi", "Silva", "Tanaka", "Müller"};

json CredentialJson(uint32_t backup_number, const Credential& credential) {
  json out{{"backup_number", backup_number},
           {"enabled", credential.enabled},
           {"duress", credential.duress}};
  switch (SlotDataOf(backup_number)) {
    case SlotData::kTemplate:
    case SlotData::kLargeRecord:
      // Empty data is left out because CredentialFrom insists on the slot's full size and would
      // refuse it on loading.
      if (!credential.data.empty()) out["data"] = Base64(credential.data);
      break;
    case SlotData::kValue:
      out["value"] = credential.value;
      break;
    case SlotData::kNone:
      break;
  }
  return out;
}

Credential CredentialFrom(const json& in, uint32_t backup_number) {
  Credential credential;
  if (in.contains("enabled")) credential.enabled = in.at("enabled").get<bool>();
  if (in.contains("duress")) credential.duress = in.at("duress").get<bool>();
  if (in.contains("value")) credential.value = ReadNumber(in.at("value"));
  if (in.contains("data")) {
    credential.data = FromBase64(in.at("data").get<std::string>(), "credential data");
    const uint32_t size = SlotBytes(backup_number);
    const SlotData kind = SlotDataOf(backup_number);
    // The size alone would not do: SlotBytes is 4 for a value slot, so four bytes of data would
    // pass there without the test of the kind.
    if ((kind != SlotData::kTemplate && kind != SlotData::kLargeRecord) ||
        credential.data.size() != size) {
      throw std::runtime_error("credential " + std::to_string(backup_number) + ": data of " +
                               std::to_string(credential.data.size()) + " bytes, the slot holds " +
                               std::to_string(size));
    }
  }
  return credential;
}

User UserFrom(const json& entry) {
  User user;
  if (entry.contains("privilege")) user.privilege = ReadNumber(entry.at("privilege"));
  if (user.privilege > kMaxPrivilege) throw std::runtime_error("privilege above 4");
  if (entry.contains("enabled")) user.enabled = entry.at("enabled").get<bool>();
  if (entry.contains("name")) user.name = entry.at("name").get<std::string>();
  if (entry.contains("credentials")) {
    for (const json& c : entry.at("credentials")) {
      const uint32_t backup_number = ReadNumber(c.at("backup_number"));
      if (backup_number > kLargeRecordSlot) {
        throw std::runtime_error("backup number " + std::to_string(backup_number) + " above 17");
      }
      // When a backup number comes twice, the later entry replaces the earlier one.
      user.credentials[backup_number] = CredentialFrom(c, backup_number);
    }
  }
  return user;
}

uint32_t Optional(const json& in, const char* key, uint32_t fallback) {
  return in.contains(key) ? ReadNumber(in.at(key)) : fallback;
}

}  // namespace

// Numbers with no case of their own, such as 12 and 13, hold no data.
SlotData SlotDataOf(uint32_t backup_number) {
  if (backup_number <= kLastFingerprint) return SlotData::kTemplate;
  switch (backup_number) {
    case 10:
    case 11:
    case 14:
    case 15:
    case 16:
      return SlotData::kValue;
    case kLargeRecordSlot:
      return SlotData::kLargeRecord;
    default:
      return SlotData::kNone;
  }
}

// The exact data size for template and large record slots, which CredentialFrom enforces; 0 for a
// slot that holds nothing.
uint32_t SlotBytes(uint32_t backup_number) {
  switch (SlotDataOf(backup_number)) {
    case SlotData::kTemplate:
      return kTemplateBytes;
    case SlotData::kValue:
      return 4;
    case SlotData::kLargeRecord:
      return kLargeRecordBytes;
    case SlotData::kNone:
      break;
  }
  return 0;
}

void to_json(json& out, const UsersSection& section) {
  out = json::array();
  for (const auto& [enroll_number, user] : section.users) {
    json credentials = json::array();
    for (const auto& [backup_number, credential] : user.credentials) {
      credentials.push_back(CredentialJson(backup_number, credential));
    }
    out.push_back({{"enroll_number", enroll_number},
                   {"privilege", user.privilege},
                   {"enabled", user.enabled},
                   {"name", user.name},
                   {"credentials", credentials}});
  }
}

void from_json(const json& in, UsersSection& section) {
  section = UsersSection{};
  const json* list = &in;
  if (in.is_object()) {
    if (in.contains("generate")) {
      const json& g = in.at("generate");
      UserGeneration generation{Optional(g, "count", 0), Optional(g, "seed", 1),
                                Optional(g, "templates", 1)};
      // Templates fill the slots from 0 up, so more than this would run past the last fingerprint
      // slot.
      if (generation.templates > kLastFingerprint + 1) {
        throw std::runtime_error("generate: at most 10 templates a user");
      }
      section.users = GenerateUsers(generation);
    }
    // Static, because list keeps pointing at it after this block. An object without a list adds no
    // users to the generated ones.
    static const json kNone = json::array();
    list = in.contains("list") ? &in.at("list") : &kNone;
  }
  if (!list->is_array()) throw std::runtime_error("users: expected a list");
  for (const json& entry : *list) {
    const uint32_t enroll_number = ReadNumber(entry.at("enroll_number"));
    if (enroll_number == 0) throw std::runtime_error("users: enroll number 0");
    // Replaces the whole user, so a listed entry overrides a generated or earlier one with the
    // same number and merges nothing.
    section.users[enroll_number] = UserFrom(entry);
  }
}

// The same generation gives the same users with the same standard library; the results of
// uniform_int_distribution may differ between libraries. All values come from one engine in
// sequence, so adding or moving a draw changes what follows it.
std::map<uint32_t, User> GenerateUsers(const UserGeneration& generation) {
  std::mt19937 engine(generation.seed);
  const auto between = [&engine](uint32_t low, uint32_t high) {
    return std::uniform_int_distribution<uint32_t>(low, high)(engine);
  };
  // Numbers leave gaps while they stay below 65535, which every family
  // takes; larger stores number their users one after another.
  const uint32_t widest_gap = generation.count <= 65535 / 3 ? 3 : 1;
  std::map<uint32_t, User> users;
  uint32_t enroll_number = 0;
  for (uint32_t i = 0; i < generation.count; ++i) {
    // The largest count with gaps is 65535 / 3 = 21845, whose last number is at most 1 + 21844 * 3
    // = 65533. Above that count the gap is fixed at 1.
    enroll_number = i == 0 ? 1 : enroll_number + between(1, widest_gap);
    User& user = users[enroll_number];
    // The first user gets the highest privilege; about 2 in 100 of the others get 1 to 3, the rest
    // 0.
    user.privilege = i == 0 ? kMaxPrivilege : (between(0, 99) < 2 ? between(1, 3) : 0);
    user.name = std::string(kGivenNames[between(0, kGivenNames.size() - 1)]) + " " +
                kFamilyNames[between(0, kFamilyNames.size() - 1)];
    user.credentials[kPasswordSlot].value = between(1000, 999999);
    // About 70 in 100 users get a card. The number is drawn only for them, so this choice also
    // shifts the later draws.
    if (between(0, 99) < 70) user.credentials[kCardSlot].value = static_cast<uint32_t>(engine());
    for (uint32_t finger = 0; finger < generation.templates; ++finger) {
      std::vector<uint8_t>& data = user.credentials[finger].data;
      data.resize(kTemplateBytes);
      // Each draw fills four bytes, lowest first: 0x11223344 is stored as 44 33 22 11.
      // kTemplateBytes must be a multiple of 4, or the last word would run past the end of data.
      for (uint32_t at = 0; at < kTemplateBytes; at += 4) {
        const uint32_t word = static_cast<uint32_t>(engine());
        for (uint32_t b = 0; b < 4; ++b) data[at + b] = static_cast<uint8_t>(word >> (8 * b));
      }
    }
  }
  return users;
}

// Null when the user or the credential is missing. The pointer leads into section, so changes
// through it take effect there, and it dangles once that user is erased or the section is loaded
// anew.
Credential* FindCredential(UsersSection& section, uint32_t enroll_number, uint32_t backup_number) {
  const auto user = section.users.find(enroll_number);
  if (user == section.users.end()) return nullptr;
  const auto credential = user->second.credentials.find(backup_number);
  return credential == user->second.credentials.end() ? nullptr : &credential->second;
}

std::string Base64(const std::vector<uint8_t>& bytes) { return tolva::common::Base64Encode(bytes); }

std::vector<uint8_t> FromBase64(const std::string& text, const char* what) {
  auto bytes = tolva::common::Base64Decode(text);
  // what names the field in the message, since the text itself is not shown.
  if (!bytes) throw std::runtime_error(std::string(what) + ": not base64");
  return *std::move(bytes);
}

}  // namespace tolvasim

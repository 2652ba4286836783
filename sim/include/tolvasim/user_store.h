// The users a simulated terminal has enrolled, as the "users" section of its
// state: for each enroll number its privilege, enabled flag, name and
// credentials by backup number. The enrollment commands read and write the
// credentials' data; the administration commands switch credentials, change
// privileges and mark duress fingerprints; the clearing commands erase it all.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tolvasim {

// What the credential slots hold on a terminal.
inline constexpr uint32_t kTemplateBytes = 1416;      // backup numbers 0..9
inline constexpr uint32_t kLargeRecordBytes = 27668;  // backup number 17
inline constexpr uint32_t kLastFingerprint = 9;
inline constexpr uint32_t kPasswordSlot = 10;
inline constexpr uint32_t kCardSlot = 11;
inline constexpr uint32_t kLargeRecordSlot = 17;
inline constexpr uint32_t kMaxPrivilege = 4;

enum class SlotData { kNone, kTemplate, kValue, kLargeRecord };

// 0..9 templates, 10, 11, 14, 15, 16 values, 17 the large record, 12 and 13
// nothing; kNone also for numbers above 17.
SlotData SlotDataOf(uint32_t backup_number);
// The bytes a slot's data takes on the wire: 1416, 4, 27668 or 0.
uint32_t SlotBytes(uint32_t backup_number);

struct Credential {
  bool enabled = true;
  bool duress = false;        // fingerprints only
  std::vector<uint8_t> data;  // templates and the large record; empty until written
  uint32_t value = 0;         // the 32-bit slots
};

struct User {
  uint32_t privilege = 0;  // 0..4; 0 is an ordinary user
  bool enabled = true;
  std::string name;                            // UTF-8; empty when the terminal holds none
  std::map<uint32_t, Credential> credentials;  // by backup number
};

// A store of `count` users made up from `seed` (the same seed gives the same
// users): each with a password, most with a card and up to `templates`
// fingerprint templates, a few of them administrators.
struct UserGeneration {
  uint32_t count = 0;
  uint32_t seed = 1;
  uint32_t templates = 1;
};

struct UsersSection {
  std::map<uint32_t, User> users;  // by enroll number
  // The enroll number whose large record has had its first block of a
  // two-block write: the next write of slot 17 for it is the second. Not
  // kept in the file.
  std::optional<uint32_t> large_record_pending;
};

// The section is a list of users. On input it may also be an object
// {"generate": {...}, "list": [...]}: the generated users are added to the
// listed ones (a listed user keeps its own entry), and the file written back
// holds them all as a list.
void to_json(nlohmann::json& json, const UsersSection& section);
void from_json(const nlohmann::json& json, UsersSection& section);

std::map<uint32_t, User> GenerateUsers(const UserGeneration& generation);

// The user's credential, or null.
Credential* FindCredential(UsersSection& section, uint32_t enroll_number, uint32_t backup_number);

// Binary data in the state file.
std::string Base64(const std::vector<uint8_t>& bytes);
// Throws std::runtime_error naming `what` on text that is not base64.
std::vector<uint8_t> FromBase64(const std::string& text, const char* what);

}  // namespace tolvasim

// What `tolvactl backup` writes and `tolvactl restore` reads: the backup
// file's format (docs/backup.md), the credential slots, and what a host
// knows of how each terminal family stores users and names, for restoring
// to a family other than the one backed up.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "failure.h"

namespace tolvactl::backup {

inline constexpr const char* kFormat = "tolva-backup";
inline constexpr int kFormatVersion = 1;

// The credential slots by backup number (credential_slots.h): templates
// (0..9) and the large record (17) carry bytes, 10, 11, 14, 15 and 16 one
// 32-bit value, 12 and 13 nothing.
uint32_t SlotBytes(int32_t backup_number);
bool IsValueSlot(int32_t backup_number);
bool IsFingerprint(int32_t backup_number);

// How the user list reports a credential: bit 4 of the status byte marks a
// switched-off user or credential, bit 0 a fingerprint given under duress.
// The library hands out the byte + 1, or its low four bits + 257 when bit 4
// is set.
struct ListedStatus {
  bool enabled;
  bool duress;
};
ListedStatus DecodeListedStatus(int32_t status);

// The terminal a backup or restore talks to, as identification found it.
struct Family {
  int32_t family = 0;
  int32_t version = 0;
};
Family IdentifyFamily(int32_t machine);

int64_t EnrollNumberLimit(const Family& family);

// How much of a user name the family keeps: ANSI bytes in the system code
// page or UTF-16 units.
struct NameRoom {
  bool utf16;
  size_t units;
};
NameRoom UserNameRoom(const Family& family);

// The highest department index of kind 0 (from 0) and kind 1 (from 1).
struct DepartmentRanges {
  int32_t kind0_last, kind1_last;
};
DepartmentRanges DepartmentRangesOf(const Family& family);

// The UTF-16 length of a UTF-8 text; the name cut to `room` as the family
// would keep it (ANSI forms counted one byte a character, which holds for
// the single-byte code pages).
size_t Utf16Length(const std::string& utf8);
std::string CutName(const std::string& utf8, const NameRoom& room);

// A backup file that does not hold what restore reads: the message says
// where (relative to the caller, which puts the place in front) and what
// the field takes.
class FileError : public Failure {
 public:
  using Failure::Failure;
};

// A number that may be written as JSON number or "0x..." text; FileError
// otherwise.
int64_t NumberOf(const nlohmann::json& value);

// The field `name` of a file entry: FileError when the entry is no object,
// the field is missing (Required) or of the wrong kind.
int64_t RequiredNumber(const nlohmann::json& entry, const char* name);
int64_t NumberOr(const nlohmann::json& entry, const char* name, int64_t fallback);
bool FlagOr(const nlohmann::json& entry, const char* name, bool fallback);
std::string TextOr(const nlohmann::json& entry, const char* name, const std::string& fallback);

std::string Hex(int64_t value);

}  // namespace tolvactl::backup

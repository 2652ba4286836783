#include "backup_document.h"

#include <tolva.h>

#include <cstdio>

#include "credential_slots.h"
#include "failure.h"

namespace tolvactl::backup {
namespace {

constexpr int32_t kStatusHighBase = 257;  // a status byte with bit 4 set
constexpr int32_t kStatusDuressBit = 1;

bool OneOf(int32_t family, std::initializer_list<int32_t> families) {
  for (const int32_t f : families) {
    if (f == family) return true;
  }
  return false;
}

}  // namespace

uint32_t SlotBytes(int32_t backup_number) {
  const auto slot = FindCredentialSlot(backup_number);
  return slot ? slot->bytes : 0;
}

bool IsValueSlot(int32_t backup_number) {
  const auto slot = FindCredentialSlot(backup_number);
  return slot && slot->holds == SlotHolds::kValue;
}

bool IsFingerprint(int32_t backup_number) {
  const auto slot = FindCredentialSlot(backup_number);
  return slot && slot->holds == SlotHolds::kTemplate;
}

ListedStatus DecodeListedStatus(int32_t status) {
  // Subtracting the base undoes the library's offset: 2 gives 1, enabled with duress; 258 gives 1
  // as well, but switched off.
  if (status >= kStatusHighBase) {
    return {false, ((status - kStatusHighBase) & kStatusDuressBit) != 0};
  }
  return {true, ((status - 1) & kStatusDuressBit) != 0};
}

Family IdentifyFamily(int32_t machine) {
  Family family;
  if (TolvaGetMachineIdentity(machine, &family.family, &family.version) == 0) {
    throw Failure("the library does not know the connected terminal");
  }
  return family;
}

int64_t EnrollNumberLimit(const Family& family) {
  return OneOf(family.family, {2, 3, 4, 7, 8, 10, 11}) ? 99999999 : 65535;
}

// The form each family reads a user name back in (docs/api/_GetUserName1.md).
NameRoom UserNameRoom(const Family& f) {
  const int32_t t = f.family, v = f.version;
  // The order matters: family 3 with version 0x221 must match here before the general family 3
  // test below gives it the ANSI form.
  if (t == 8 || (t == 3 && v == 0x221) || (t == 9 && v == 0)) return {true, 24};
  if (t == 5) return {true, 12};
  if (t == 6 || (t == 9 && v == 1)) return {true, 25};
  if (t == 3 || t == 4 || t == 11 || (t == 10 && v >= 0x800)) return {false, 26};
  return {false, 10};
}

DepartmentRanges DepartmentRangesOf(const Family& f) {
  if (f.family == 8 || (f.family == 3 && f.version == 0x221)) return {20, 20};
  return {29, 7};
}

size_t Utf16Length(const std::string& utf8) {
  size_t units = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if ((byte & 0xC0) == 0x80) continue;  // continuation
    // A lead byte from 0xF0 up starts a four-byte character, which takes a surrogate pair in
    // UTF-16.
    units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::string CutName(const std::string& utf8, const NameRoom& room) {
  size_t units = 0;
  for (size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    const size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    const size_t cost = room.utf16 && length == 4 ? 2 : 1;
    // Cuts only before a whole character: with 11 of 12 UTF-16 units used, a character costing 2
    // is dropped, not split.
    if (units + cost > room.units) return utf8.substr(0, i);
    units += cost;
    i += length;
  }
  return utf8;
}

int64_t NumberOf(const nlohmann::json& value) {
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    try {
      size_t used = 0;
      const int64_t number = std::stoll(text, &used, 0);
      if (used == text.size()) return number;
    } catch (const std::exception&) {
    }
  }
  throw FileError("takes a number (or \"0x...\" text), not " + value.dump());
}

namespace {

const nlohmann::json* Field(const nlohmann::json& entry, const char* name) {
  if (!entry.is_object()) throw FileError("is not an object, but " + entry.dump());
  const auto found = entry.find(name);
  return found == entry.end() ? nullptr : &*found;
}

// The field's message: "name takes ...".
[[noreturn]] void Refuse(const char* name, const std::string& takes) {
  throw FileError(std::string(name) + " " + takes);
}

}  // namespace

int64_t RequiredNumber(const nlohmann::json& entry, const char* name) {
  const nlohmann::json* value = Field(entry, name);
  if (value == nullptr) throw FileError("has no \"" + std::string(name) + "\"");
  try {
    return NumberOf(*value);
  } catch (const FileError& error) {
    Refuse(name, error.what());
  }
}

int64_t NumberOr(const nlohmann::json& entry, const char* name, int64_t fallback) {
  const nlohmann::json* value = Field(entry, name);
  if (value == nullptr) return fallback;
  try {
    return NumberOf(*value);
  } catch (const FileError& error) {
    Refuse(name, error.what());
  }
}

bool FlagOr(const nlohmann::json& entry, const char* name, bool fallback) {
  const nlohmann::json* value = Field(entry, name);
  if (value == nullptr) return fallback;
  if (!value->is_boolean()) Refuse(name, "takes true or false, not " + value->dump());
  return value->get<bool>();
}

std::string TextOr(const nlohmann::json& entry, const char* name, const std::string& fallback) {
  const nlohmann::json* value = Field(entry, name);
  if (value == nullptr) return fallback;
  if (!value->is_string()) Refuse(name, "takes a text, not " + value->dump());
  return value->get<std::string>();
}

std::string Hex(int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace tolvactl::backup

// Everything a simulated terminal remembers, held in memory and kept in a
// JSON file between runs. Each section is a struct with its own to_json and
// from_json; a new section is a member here, a key in the table in
// state.cpp, and its pair of functions.
#pragma once

#include <tolvasim/admin_state.h>
#include <tolvasim/identity.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "handlers/logs/log_state.h"
#include "handlers/names/name_state.h"
#include "handlers/tagged_text/section.h"

namespace tolvasim {

// Who the terminal is: its family, version and the code it answers to 0x52.
struct IdentitySection {
  Identity identity;
};

// How hosts reach it.
struct LinkSection {
  uint32_t key = 0;        // communication key, 0 for none
  uint32_t device_id = 0;  // identifier it registers under on a relay
};

struct TerminalState {
  IdentitySection identity;
  LinkSection link;
  DeviceSection device;
  UsersSection users;
  logs::GeneralLogBook general_log;  // sim/handlers/logs/
  logs::SuperLogBook super_log;
  tagged_text::TaggedTextSection tagged_text;  // sim/handlers/tagged_text/
  names::NamesSection names;                   // sim/handlers/names/
  // Sections this build does not know, kept so that a file written by a
  // newer simulator survives a load and save by an older one.
  nlohmann::json other_sections = nlohmann::json::object();
};

void to_json(nlohmann::json& json, const IdentitySection& section);
void from_json(const nlohmann::json& json, IdentitySection& section);
void to_json(nlohmann::json& json, const LinkSection& section);
void from_json(const nlohmann::json& json, LinkSection& section);
void to_json(nlohmann::json& json, const TerminalState& state);
void from_json(const nlohmann::json& json, TerminalState& state);

// Numbers in a state file may be JSON numbers or "0x..." text; codes and
// identifiers are written as hexadecimal text.
uint32_t ReadNumber(const nlohmann::json& value);
std::string HexText(uint32_t value);

// Throw std::runtime_error with the file name and reason on failure.
TerminalState LoadState(const std::filesystem::path& file);
void SaveState(const TerminalState& state, const std::filesystem::path& file);

}  // namespace tolvasim

/*
 * Converts a TerminalState to and from JSON and keeps it in a file. The kSections table drives
 * both directions: saving calls each binding's save, loading calls load for the keys that are
 * present. Top-level keys that no binding claims are carried in other_sections and written out
 * again, so a load and save does not lose them. Malformed content surfaces as an exception, to
 * which LoadState adds the file name.
 */
#include <tolvasim/state.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace tolvasim {

using nlohmann::json;

namespace {

// Files with a higher format are refused; a lower or missing one is read as it is.
constexpr int kFormat = 1;

// A section's key in the file and how to move it between file and state.
struct SectionBinding {
  const char* key;
  void (*save)(json&, const TerminalState&);
  void (*load)(const json&, TerminalState&);
};

// The member pointer is a template argument, so the lambdas capture nothing and convert to plain
// function pointers.
template <auto Member>
SectionBinding Bind(const char* key) {
  return {key, [](json& out, const TerminalState& state) { out = state.*Member; },
          [](const json& in, TerminalState& state) { in.get_to(state.*Member); }};
}

// A new section needs an entry here as well as its JSON conversions; without one its key would
// land in other_sections and its member would keep the default. Loading follows this order.
const SectionBinding kSections[] = {
    Bind<&TerminalState::identity>("identity"),       Bind<&TerminalState::link>("link"),
    Bind<&TerminalState::device>("device"),           Bind<&TerminalState::users>("users"),
    Bind<&TerminalState::general_log>("general_log"), Bind<&TerminalState::super_log>("super_log"),
    Bind<&TerminalState::tagged_text>("tagged_text"), Bind<&TerminalState::names>("names"),
};

}  // namespace

// Accepts JSON integers and strings from 0 to UINT32_MAX. Fractions, booleans and null end in the
// last throw.
uint32_t ReadNumber(const json& value) {
  if (value.is_number_unsigned()) {
    const uint64_t number = value.get<uint64_t>();
    if (number > UINT32_MAX) throw std::runtime_error("number above 32 bits: " + value.dump());
    return static_cast<uint32_t>(number);
  }
  // Parsed non-negative integers were handled above, so this mostly meets negative ones, which are
  // refused.
  if (value.is_number_integer()) {
    const int64_t number = value.get<int64_t>();
    if (number < 0 || number > UINT32_MAX) {
      throw std::runtime_error("number out of range: " + value.dump());
    }
    return static_cast<uint32_t>(number);
  }
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    size_t used = 0;
    unsigned long long number = 0;
    try {
      // Base 0 follows the prefix: "0x10" is 16, "010" is 8, "10" is 10. "-1" wraps to a huge
      // value and then fails the range test.
      number = std::stoull(text, &used, 0);
    } catch (const std::exception&) {
      used = 0;
    }
    // Comparing used with the length refuses trailing text such as "12x".
    if (used == 0 || used != text.size() || number > UINT32_MAX) {
      throw std::runtime_error("not a 32-bit number: " + value.dump());
    }
    return static_cast<uint32_t>(number);
  }
  throw std::runtime_error("expected a number: " + value.dump());
}

// 6699 becomes "0x00001A2B", a form that ReadNumber reads back.
std::string HexText(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

void to_json(json& out, const IdentitySection& section) {
  out = json{{"family", section.identity.family},
             {"version", HexText(section.identity.version)},
             {"code", HexText(section.identity.code)}};
}

// A code alone decides family and version; a family (with a version) decides
// the code. Both given must agree, except that families 0 and 1 may answer
// any code that names no family.
void from_json(const json& in, IdentitySection& section) {
  std::string error;
  const bool has_family = in.contains("family");
  const bool has_code = in.contains("code");
  const uint32_t version = in.contains("version") ? ReadNumber(in.at("version")) : 0;
  if (!has_family && !has_code) throw std::runtime_error("identity needs a family or a code");
  // With no code, a missing version counts as 0 and IdentityOf supplies the code or the reason for
  // refusing.
  if (!has_code) {
    const auto identity = IdentityOf(in.at("family").get<int>(), version, &error);
    if (!identity) throw std::runtime_error("identity: " + error);
    section.identity = *identity;
    return;
  }
  const uint32_t code = ReadNumber(in.at("code"));
  Identity identity = IdentityFromCode(code);
  if (has_family) {
    const int family = in.at("family").get<int>();
    // A code that names no family decodes as family 0. Family 1 may then claim it, and the family
    // from the file is the one kept.
    const bool unclaimed_ok = identity.family == 0 && (family == 0 || family == 1);
    if (family != identity.family && !unclaimed_ok) {
      throw std::runtime_error("identity: code " + HexText(code) + " names family " +
                               std::to_string(identity.family) + ", not " + std::to_string(family));
    }
    identity.family = family;
  }
  // The default of 0 is not compared, so leaving the version out accepts what the code carries.
  if (in.contains("version") && version != identity.version) {
    throw std::runtime_error("identity: code " + HexText(code) + " carries version " +
                             HexText(identity.version));
  }
  section.identity = identity;
}

void to_json(json& out, const LinkSection& section) {
  out = json{{"key", section.key}, {"device_id", HexText(section.device_id)}};
}

void from_json(const json& in, LinkSection& section) {
  // Starts from defaults, so a key missing in the file does not keep an earlier value.
  section = LinkSection{};
  if (in.contains("key")) section.key = ReadNumber(in.at("key"));
  if (in.contains("device_id")) section.device_id = ReadNumber(in.at("device_id"));
}

void to_json(json& out, const TerminalState& state) {
  // Unclaimed sections go in first, so format and the known sections win over the same key.
  // Anything but an object, such as null, is replaced by an empty one.
  out = state.other_sections.is_object() ? state.other_sections : json::object();
  out["format"] = kFormat;
  for (const SectionBinding& section : kSections) section.save(out[section.key], state);
}

void from_json(const json& in, TerminalState& state) {
  if (!in.is_object()) throw std::runtime_error("terminal state must be a JSON object");
  if (in.contains("format") && in.at("format").get<int>() > kFormat) {
    throw std::runtime_error("terminal state format " + in.at("format").dump() +
                             " is newer than this simulator");
  }
  // Sections absent from the file stay at their defaults.
  state = TerminalState{};
  json rest = in;
  rest.erase("format");
  for (const SectionBinding& section : kSections) {
    if (!in.contains(section.key)) continue;
    try {
      section.load(in.at(section.key), state);
    } catch (const json::exception& error) {
      throw std::runtime_error(std::string(section.key) + ": " + error.what());
    }
    rest.erase(section.key);
  }
  // What is left after erasing format and the loaded sections is kept for the next save.
  state.other_sections = std::move(rest);
}

TerminalState LoadState(const std::filesystem::path& file) {
  std::ifstream stream(file);
  if (!stream) throw std::runtime_error("cannot read " + file.string());
  try {
    return json::parse(stream).get<TerminalState>();
  } catch (const std::exception& error) {
    throw std::runtime_error(file.string() + ": " + error.what());
  }
}

void SaveState(const TerminalState& state, const std::filesystem::path& file) {
  // Written beside the target and renamed, so a crash never leaves half a file.
  const std::filesystem::path temporary = file.string() + ".tmp";
  {
    std::ofstream stream(temporary, std::ios::trunc);
    if (!stream) throw std::runtime_error("cannot write " + temporary.string());
    stream << json(state).dump(2) << '\n';
    // Flushing brings out a write error, such as a full disk, while the old file is still in
    // place. The stream closes at the end of this block, before the rename, which Windows needs.
    if (!stream.flush()) throw std::runtime_error("cannot write " + temporary.string());
  }
  std::error_code error;
  std::filesystem::rename(temporary, file, error);
  if (error) throw std::runtime_error("cannot replace " + file.string() + ": " + error.message());
}

}  // namespace tolvasim

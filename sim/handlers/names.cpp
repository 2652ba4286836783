// 0x11A/0x11B user names, 0x11C/0x11D the company name, 0x125/0x126
// department names: read back as text in the family's encoding, written as
// the family's text or glyph record.
#include <tolvasim/handlers.h>

#include <vector>

#include "handlers/names/glyph_code.h"
#include "handlers/names/glyph_picture.h"
#include "handlers/names/name_record.h"
#include "handlers/names/name_text.h"
#include "handlers/names/name_wire.h"

namespace tolvasim {
namespace {

using names::Decode;
using names::LittleEndian;
using names::ReadShape;
using names::RecordShape;
using names::StoredName;

constexpr uint32_t kUnnamedDepartment = 1;

// The name's bytes in the family's reading form: cut to the form's size and
// zero-padded.
std::vector<uint8_t> ReadBytes(const ReadShape& shape, const std::string& text,
                               uint32_t code_page) {
  std::vector<uint8_t> bytes(shape.bytes, 0);
  const std::u16string wide = names::Utf16FromUtf8(text);
  if (shape.utf16) {
    for (size_t i = 0; i < wide.size() && 2 * i + 1 < bytes.size(); ++i) {
      bytes[2 * i] = static_cast<uint8_t>(wide[i]);
      bytes[2 * i + 1] = static_cast<uint8_t>(wide[i] >> 8);
    }
  } else {
    const std::string ansi = names::AnsiFromUtf16(wide, code_page);
    for (size_t i = 0; i < ansi.size() && i < bytes.size(); ++i) {
      bytes[i] = static_cast<uint8_t>(ansi[i]);
    }
  }
  return bytes;
}

// Receives the record the shape says, or refuses nothing and returns false
// when the link fails (the host then sees no reply).
bool ReceiveRecord(tvlink::TerminalLink& link, const RecordShape& shape,
                   std::vector<uint8_t>& record) {
  record.assign(shape.size, 0);
  return link.ReceiveBlock(record, kDataBlockTimeoutMs);
}

void Answer(tvlink::TerminalLink& link, const std::vector<uint8_t>& bytes) {
  if (link.SendReply(1, 0)) link.SendData(bytes);
}

// The text is the user's name in the user store; a glyph record written for
// it is kept beside, in the names section.
void ReadUserName(TerminalState& state, tvlink::TerminalLink& link,
                  const tvlink::Command& command) {
  const auto user = state.users.users.find(command.parameter);
  if (user == state.users.users.end()) {
    Refuse(link);
    return;
  }
  const auto glyph = state.names.user_glyphs.find(command.parameter);
  if (glyph != state.names.user_glyphs.end()) {
    names::WritePicture(StoredName{user->second.name, glyph->second},
                        "user-" + std::to_string(command.parameter));
  }
  Answer(link, ReadBytes(names::UserNameRead(state.identity.identity), user->second.name,
                         state.names.code_page));
}

// A name for an enroll number not yet enrolled enrolls that user, with no
// credentials, as a write of a credential does: only while there is room.
void WriteUserName(TerminalState& state, tvlink::TerminalLink& link,
                   const tvlink::Command& command) {
  const RecordShape shape = names::UserNameRecord(state.identity.identity);
  std::vector<uint8_t> record;
  if (!ReceiveRecord(link, shape, record)) return;
  uint32_t enroll_number = LittleEndian(record, 0, shape.number_bytes);
  if (shape.number_in_parameter) {
    // Where the record carries 16 bits too, they must be the parameter's.
    const uint32_t low_bits = command.parameter & 0xFFFF;
    if (shape.number_bytes == 2 && enroll_number != low_bits) {
      Refuse(link);
      return;
    }
    enroll_number = command.parameter;
  } else if (command.parameter != 0) {
    Refuse(link);
    return;
  }
  const bool enrolled = state.users.users.contains(enroll_number);
  if (enroll_number == 0 || (!enrolled && state.users.users.size() >= state.device.user_capacity)) {
    Refuse(link);
    return;
  }
  const StoredName name = Decode(shape, record, state.names.code_page);
  state.users.users[enroll_number].name = name.text;
  if (name.glyph) {
    state.names.user_glyphs[enroll_number] = *name.glyph;
  } else {
    state.names.user_glyphs.erase(enroll_number);
  }
  names::WritePicture(name, "user-" + std::to_string(enroll_number));
  link.SendReply(1, 0);
}

void ReadCompanyName(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command&) {
  const std::string text = state.names.company ? state.names.company->text : "";
  Answer(link,
         ReadBytes(names::CompanyNameRead(state.identity.identity), text, state.names.code_page));
}

void WriteCompanyName(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command&) {
  const RecordShape shape = names::CompanyNameRecord(state.identity.identity);
  std::vector<uint8_t> record;
  if (!ReceiveRecord(link, shape, record)) return;
  const uint32_t mode = LittleEndian(record, 0, shape.number_bytes);
  if (mode > 1) {
    Refuse(link);
    return;
  }
  if (shape.glyph && mode == 0) {
    state.names.company.reset();
    names::WritePicture(StoredName{}, "company");
  } else {
    state.names.company = Decode(shape, record, state.names.code_page);
    names::WritePicture(*state.names.company, "company");
  }
  link.SendReply(1, 0);
}

// The department's map, or null when the terminal has no such department.
std::map<uint32_t, StoredName>* Departments(TerminalState& state, const tvlink::Command& command) {
  const int64_t last = names::LastDepartmentIndex(state.identity.identity, command.sub_code);
  if (last < 0 || command.parameter > static_cast<uint64_t>(last)) return nullptr;
  return &state.names.departments[command.sub_code];
}

void ReadDepartmentName(TerminalState& state, tvlink::TerminalLink& link,
                        const tvlink::Command& command) {
  auto* departments = Departments(state, command);
  if (departments == nullptr) {
    Refuse(link);
    return;
  }
  const auto found = departments->find(command.parameter);
  if (found == departments->end()) {
    link.SendReply(0, kUnnamedDepartment);
    return;
  }
  Answer(link, ReadBytes(names::DepartmentNameRead(state.identity.identity), found->second.text,
                         state.names.code_page));
}

void WriteDepartmentName(TerminalState& state, tvlink::TerminalLink& link,
                         const tvlink::Command& command) {
  auto* departments = Departments(state, command);
  if (departments == nullptr) {
    Refuse(link);
    return;
  }
  const RecordShape shape = names::DepartmentNameRecord(state.identity.identity);
  std::vector<uint8_t> record;
  if (!ReceiveRecord(link, shape, record)) return;
  StoredName name = Decode(shape, record, state.names.code_page);
  names::WritePicture(name, "department-" + std::to_string(command.sub_code) + "-" +
                                std::to_string(command.parameter));
  if (name.text.empty()) {
    departments->erase(command.parameter);
  } else {
    (*departments)[command.parameter] = std::move(name);
  }
  link.SendReply(1, 0);
}

}  // namespace
}  // namespace tolvasim

TOLVASIM_HANDLERS(names) {
  registry.Add(0x11A, tolvasim::ReadUserName);
  registry.Add(0x11B, tolvasim::WriteUserName);
  registry.Add(0x11C, tolvasim::ReadCompanyName);
  registry.Add(0x11D, tolvasim::WriteCompanyName);
  registry.Add(0x125, tolvasim::ReadDepartmentName);
  registry.Add(0x126, tolvasim::WriteDepartmentName);
}

#include "handlers/tagged_text/requests.h"

#include <charconv>
#include <optional>

#include "handlers/names/glyph_picture.h"
#include "handlers/names/name_record.h"
#include "handlers/names/name_text.h"
#include "handlers/names/name_wire.h"
#include "handlers/tagged_text/fields.h"
#include "handlers/tagged_text/picture.h"

namespace tolvasim::tagged_text {
namespace {

std::string Ok(const std::string& fields = {}) { return Element("RESPONSE", "OK") + fields; }

std::string Error(const std::string& why) {
  // The reason can quote text from the request, such as an unknown request name, so it is escaped
  // before it goes between tags.
  return Element("RESPONSE", "ERROR") + Element("ERROR", Escape(why));
}

// A missing field and a malformed one both come back as nullopt, so callers report them with one
// message.
std::optional<uint32_t> Number(std::string_view request, std::string_view name) {
  const std::optional<std::string> value = Field(request, name);
  if (!value) return std::nullopt;
  uint32_t number = 0;
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
  // The whole field must be decimal digits that fit 32 bits: "12" passes, while "12x" stops before
  // the end and "4294967296" is out of range.
  if (error != std::errc() || end != value->data() + value->size()) return std::nullopt;
  return number;
}

// The name is the user's in the user store, the one 0x11A reads. The two
// name-translating models answer it as bytes of their code page,
// zero-padded, and with the glyph record kept for it as "NameInfo" in the
// form their SetUserName takes.
std::string GetUserName(TerminalState& state, std::string_view request) {
  const std::optional<uint32_t> enroll = Number(request, "EnrollNumber");
  if (!enroll) return Error("GetUserName needs EnrollNumber");
  const auto user = state.users.users.find(*enroll);
  if (user == state.users.users.end()) {
    return Error("no user with enroll number " + std::to_string(*enroll));
  }
  const std::string& name = user->second.name;
  const std::string number = Element("EnrollNumber", std::to_string(*enroll));
  const NameModel model = NameModelOf(state.identity.identity);
  if (model.user_name_a_length == 0) {
    return Ok(number + Element("UserName", Hex(Utf8ToUtf16Le(name))));
  }
  std::string bytes = names::AnsiFromUtf16(names::Utf16FromUtf8(name), state.names.code_page);
  bytes.resize(model.user_name_a_length, '\0');
  std::string fields =
      number + Element("UserNameA", Hex(std::vector<uint8_t>(bytes.begin(), bytes.end())));
  const auto glyph = state.names.user_glyphs.find(*enroll);
  if (glyph != state.names.user_glyphs.end()) {
    const std::vector<uint8_t> record =
        names::EncodeGlyph(names::UserNameRecord(state.identity.identity), glyph->second);
    if (!record.empty()) fields += Element("NameInfo", Hex(record));
  }
  return Ok(fields);
}

// The name goes to the user store as 0x11B writes it: a new enroll number
// enrolls the user while there is room. On the two name-translating models
// the NameInfo record has the regions of their 0x11B glyph record and is
// kept beside the name the same way; elsewhere a glyph record kept for the
// user no longer shows this name and goes.
std::string SetUserName(TerminalState& state, std::string_view request) {
  const std::optional<uint32_t> enroll = Number(request, "EnrollNumber");
  if (!enroll) return Error("SetUserName needs EnrollNumber");
  const std::optional<std::string> digits = Field(request, "UserName");
  std::vector<uint8_t> units;
  std::string text;
  if (!digits || !Unhex(*digits, units) || !Utf16LeToUtf8(units, text)) {
    return Error("SetUserName needs UserName as UTF-16 hexadecimal");
  }
  std::optional<names::GlyphRecord> glyph;
  const NameModel model = NameModelOf(state.identity.identity);
  if (model.name_info_size != 0) {
    const names::RecordShape shape = names::UserNameRecord(state.identity.identity);
    const std::optional<std::string> field = Field(request, "NameInfo");
    std::vector<uint8_t> record;
    if (!field || !Unhex(*field, record) || record.size() != model.name_info_size ||
        shape.size != record.size()) {
      return Error("SetUserName needs a NameInfo record of " +
                   std::to_string(model.name_info_size) + " bytes");
    }
    glyph = names::Decode(shape, record, state.names.code_page).glyph;
  }
  const bool enrolled = state.users.users.contains(*enroll);
  if (*enroll == 0 || (!enrolled && state.users.users.size() >= state.device.user_capacity)) {
    return Error("no room for enroll number " + std::to_string(*enroll));
  }
  state.users.users[*enroll].name = text;
  const std::string stem = "user-" + std::to_string(*enroll);
  if (glyph) {
    names::WritePicture(names::StoredName{text, glyph}, stem);
    state.names.user_glyphs[*enroll] = std::move(*glyph);
  } else {
    names::WritePicture(names::StoredName{text, std::nullopt}, stem);
    state.names.user_glyphs.erase(*enroll);
  }
  return Ok(Element("EnrollNumber", std::to_string(*enroll)));
}

std::string DisplayMessage(TerminalState& state, std::string_view request) {
  ShownMessage message;
  std::vector<uint8_t> units;
  const std::optional<std::string> text = Field(request, "GLYPH_Message");
  const std::optional<std::string> raw = Field(request, "GLYPH_RawData");
  const std::optional<uint32_t> width = Number(request, "GLYPH_Width");
  const std::optional<uint32_t> height = Number(request, "GLYPH_Height");
  const std::optional<uint32_t> real_width = Number(request, "GLYPH_RealWidth");
  if (!text || !Unhex(*text, units) || !Utf16LeToUtf8(units, message.text) || !raw ||
      !Unhex(*raw, message.raw_data) || !width || !height || !real_width) {
    return Error(
        "DisplayMessage needs GLYPH_Message, GLYPH_RawData, GLYPH_RealWidth, GLYPH_Width and "
        "GLYPH_Height");
  }
  message.width = *width;
  message.height = *height;
  message.real_width = *real_width;
  // Each column takes whole bytes, so an odd height rounds up: width 3 and height 5 need 3 * 3 = 9
  // bytes. The cast makes the multiplication 64-bit.
  if (message.raw_data.size() != static_cast<uint64_t>(*width) * ((*height + 1) / 2)) {
    return Error("GLYPH_RawData does not hold GLYPH_Width columns of GLYPH_Height pixels");
  }
  // The picture is written before the message is stored, so a failed write keeps the previous
  // message in the state.
  if (!state.tagged_text.message_png.empty() &&
      !WriteMessagePng(message, state.tagged_text.message_png)) {
    return Error("could not write " + state.tagged_text.message_png);
  }
  state.tagged_text.message = message;
  return Ok(Element("GLYPH_RealWidth", std::to_string(message.real_width)));
}

}  // namespace

NameModel NameModelOf(const Identity& identity) {
  // Family and version must both match; family 3 with another version falls through to the zeros.
  if (identity.family == 3 && identity.version == 0x312) return {422, 26};
  if (identity.family == 2 && identity.version == 0x12) return {108, 10};
  return {};
}

std::string Answer(TerminalState& state, std::string_view request) {
  const std::optional<std::string> kind = Field(request, "REQUEST");
  if (!kind) return Error("the request has no REQUEST");
  const std::string name = Unescape(*kind);
  if (name == "GetUserName") return GetUserName(state, request);
  if (name == "SetUserName") return SetUserName(state, request);
  if (name == "DisplayMessage") return DisplayMessage(state, request);
  return Error("unknown request " + name);
}

}  // namespace tolvasim::tagged_text

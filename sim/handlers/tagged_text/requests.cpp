#include "handlers/tagged_text/requests.h"

#include <charconv>
#include <optional>

#include "handlers/tagged_text/fields.h"
#include "handlers/tagged_text/picture.h"

namespace tolvasim::tagged_text {
namespace {

constexpr char kCodePage[] = "CP1252";

std::string Ok(const std::string& fields = {}) { return Element("RESPONSE", "OK") + fields; }

std::string Error(const std::string& why) {
  return Element("RESPONSE", "ERROR") + Element("ERROR", Escape(why));
}

std::optional<uint32_t> Number(std::string_view request, std::string_view name) {
  const std::optional<std::string> value = Field(request, name);
  if (!value) return std::nullopt;
  uint32_t number = 0;
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
  if (error != std::errc() || end != value->data() + value->size()) return std::nullopt;
  return number;
}

std::string GetUserName(TerminalState& state, std::string_view request) {
  const std::optional<uint32_t> enroll = Number(request, "EnrollNumber");
  if (!enroll) return Error("GetUserName needs EnrollNumber");
  const auto stored = state.tagged_text.user_names.find(*enroll);
  if (stored == state.tagged_text.user_names.end()) {
    return Error("no name for enroll number " + std::to_string(*enroll));
  }
  const std::string number = Element("EnrollNumber", std::to_string(*enroll));
  const NameModel model = NameModelOf(state.identity.identity);
  if (model.user_name_a_length == 0) {
    return Ok(number + Element("UserName", Hex(Utf8ToUtf16Le(stored->second.text))));
  }
  // These models keep the name as bytes of their code page, zero-padded.
  std::string bytes = Utf8ToAnsi(stored->second.text, kCodePage);
  bytes.resize(model.user_name_a_length, '\0');
  return Ok(number + Element("UserNameA", Hex(std::vector<uint8_t>(bytes.begin(), bytes.end()))));
}

std::string SetUserName(TerminalState& state, std::string_view request) {
  const std::optional<uint32_t> enroll = Number(request, "EnrollNumber");
  if (!enroll) return Error("SetUserName needs EnrollNumber");
  const std::optional<std::string> digits = Field(request, "UserName");
  std::vector<uint8_t> units;
  StoredName stored;
  if (!digits || !Unhex(*digits, units) || !Utf16LeToUtf8(units, stored.text)) {
    return Error("SetUserName needs UserName as UTF-16 hexadecimal");
  }
  const NameModel model = NameModelOf(state.identity.identity);
  if (model.name_info_size != 0) {
    const std::optional<std::string> record = Field(request, "NameInfo");
    if (!record || !Unhex(*record, stored.name_info) ||
        stored.name_info.size() != model.name_info_size) {
      return Error("SetUserName needs a NameInfo record of " +
                   std::to_string(model.name_info_size) + " bytes");
    }
  }
  state.tagged_text.user_names[*enroll] = stored;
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
  if (message.raw_data.size() != static_cast<uint64_t>(*width) * ((*height + 1) / 2)) {
    return Error("GLYPH_RawData does not hold GLYPH_Width columns of GLYPH_Height pixels");
  }
  if (!state.tagged_text.message_png.empty() &&
      !WriteMessagePng(message, state.tagged_text.message_png)) {
    return Error("could not write " + state.tagged_text.message_png);
  }
  state.tagged_text.message = message;
  return Ok(Element("GLYPH_RealWidth", std::to_string(message.real_width)));
}

}  // namespace

NameModel NameModelOf(const Identity& identity) {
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

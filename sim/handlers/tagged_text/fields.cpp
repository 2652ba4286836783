#include "handlers/tagged_text/fields.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tolvasim::tagged_text {
namespace {

size_t Utf8Length(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  return byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
}

// Runs iconv over input; unconvertible input becomes replacement, skipping
// input_step bytes of it (0: one UTF-8 character).
bool Convert(const char* to, const char* from, std::string_view input, std::string& output,
             std::string_view replacement, size_t input_step) {
  const iconv_t descriptor = iconv_open(to, from);
  if (descriptor == reinterpret_cast<iconv_t>(-1)) return false;
  output.clear();
  char* in = const_cast<char*>(input.data());
  size_t in_left = input.size();
  char buffer[256];
  bool ok = true;
  while (in_left > 0) {
    char* out = buffer;
    size_t out_left = sizeof buffer;
    const size_t result = iconv(descriptor, &in, &in_left, &out, &out_left);
    output.append(buffer, static_cast<size_t>(out - buffer));
    if (result != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (replacement.empty()) {
      ok = false;
      break;
    }
    output += replacement;
    const size_t skip = std::min(input_step != 0 ? input_step : Utf8Length(*in), in_left);
    in += skip;
    in_left -= skip;
  }
  iconv_close(descriptor);
  return ok;
}

}  // namespace

std::optional<std::string> Field(std::string_view text, std::string_view name) {
  const std::string open = "<" + std::string(name) + ">";
  const std::string close = "</" + std::string(name) + ">";
  const size_t start = text.find(open);
  if (start == std::string_view::npos) return std::nullopt;
  const size_t begin = start + open.size();
  const size_t end = text.find(close, begin);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(begin, end - begin));
}

std::string Unescape(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size();) {
    if (value.substr(i, 4) == "&lt;") {
      out += '<';
      i += 4;
    } else if (value.substr(i, 4) == "&gt;") {
      out += '>';
      i += 4;
    } else {
      out += value[i++];
    }
  }
  return out;
}

std::string Escape(std::string_view value) {
  std::string out;
  for (const char c : value) {
    if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Element(std::string_view name, std::string_view value) {
  return "<" + std::string(name) + ">" + std::string(value) + "</" + std::string(name) + ">\r\n";
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  for (const uint8_t byte : bytes) {
    digits += kDigits[byte >> 4];
    digits += kDigits[byte & 15];
  }
  return digits;
}

bool Unhex(std::string_view digits, std::vector<uint8_t>& bytes) {
  if (digits.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < digits.size(); i += 2) {
    unsigned value = 0;
    for (const char c : digits.substr(i, 2)) {
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    bytes.push_back(static_cast<uint8_t>(value));
  }
  return true;
}

bool Utf16LeToUtf8(const std::vector<uint8_t>& units, std::string& text) {
  size_t length = 0;
  while (length + 1 < units.size() && (units[length] != 0 || units[length + 1] != 0)) length += 2;
  return Convert("UTF-8", "UTF-16LE",
                 std::string_view(reinterpret_cast<const char*>(units.data()), length), text, "",
                 2);
}

std::vector<uint8_t> Utf8ToUtf16Le(std::string_view text) {
  std::string bytes;
  Convert("UTF-16LE", "UTF-8", text, bytes, std::string("?\0", 2), 0);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace tolvasim::tagged_text

#include "handlers/tagged_text/fields.h"

namespace tolvasim::tagged_text {

// Tags must match exactly, so an opening tag with attributes is not found. The closing tag is
// sought only behind the opening one, and the first one there ends the value, even if elements of
// the same name are nested.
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
    // Near the end substr just returns a shorter piece, which compares unequal. Other entities
    // pass through unchanged.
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

// Takes either letter case: "a5" gives 10 << 4 | 5 = 165. An odd length leaves bytes untouched,
// while a bad digit leaves the bytes decoded before it.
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

}  // namespace tolvasim::tagged_text

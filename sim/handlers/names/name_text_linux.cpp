#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <cstring>

#include "handlers/names/name_text.h"

namespace tolvasim::names {
namespace {

// Converts all of input; what the target cannot hold or the source does
// not encode becomes `replacement`, skipping `step` input bytes.
std::string Convert(const char* to, const char* from, std::string_view input,
                    std::string_view replacement, size_t step) {
  const iconv_t descriptor = iconv_open(to, from);
  if (descriptor == reinterpret_cast<iconv_t>(-1)) return {};
  std::string output(input.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(input.data());
  size_t in_left = input.size();
  char* out = output.data();
  size_t out_left = output.size();
  while (in_left > 0) {
    if (iconv(descriptor, &in, &in_left, &out, &out_left) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen with four bytes per input byte
    const size_t skip = std::min(step, in_left);
    if (out_left < replacement.size()) break;
    std::memcpy(out, replacement.data(), replacement.size());
    out += replacement.size();
    out_left -= replacement.size();
    in += skip;
    in_left -= skip;
  }
  iconv_close(descriptor);
  output.resize(output.size() - out_left);
  return output;
}

std::string CodePageName(uint32_t code_page) { return "CP" + std::to_string(code_page); }

std::string_view Bytes(std::u16string_view text) {
  return {reinterpret_cast<const char*>(text.data()), text.size() * 2};
}

std::u16string Units(const std::string& bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  return text;
}

const std::string_view kWideQuestion("?\0", 2);

}  // namespace

std::string Utf8FromUtf16(std::u16string_view text) {
  return Convert("UTF-8", "UTF-16LE", Bytes(text), "?", 2);
}

std::u16string Utf16FromUtf8(std::string_view text) {
  return Units(Convert("UTF-16LE", "UTF-8", text, kWideQuestion, 1));
}

std::string AnsiFromUtf16(std::u16string_view text, uint32_t code_page) {
  return Convert(CodePageName(code_page).c_str(), "UTF-16LE", Bytes(text), "?", 2);
}

std::u16string Utf16FromAnsi(std::string_view bytes, uint32_t code_page) {
  return Units(Convert("UTF-16LE", CodePageName(code_page).c_str(), bytes, kWideQuestion, 1));
}

}  // namespace tolvasim::names

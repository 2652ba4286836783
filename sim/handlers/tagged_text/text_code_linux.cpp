// The text conversions of tagged-text values by iconv.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "handlers/tagged_text/fields.h"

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

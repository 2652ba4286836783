#include "name_text.h"

#include <stdlib.h>

#include "failure.h"

namespace tolvactl {

std::u16string Utf16FromUtf8(const std::string& utf8) {
  std::u16string text;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80         ? 1
                          : (lead >> 5) == 6  ? 2
                          : (lead >> 4) == 14 ? 3
                          : (lead >> 3) == 30 ? 4
                                              : 0;
    uint32_t c = length == 1   ? lead
                 : length == 2 ? lead & 0x1F
                 : length == 3 ? lead & 0x0F
                               : lead & 0x07;
    bool valid = length != 0 && i + length <= utf8.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = c << 6 | (next & 0x3F);
    }
    if (!valid || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
      text.push_back(u'\xFFFD');
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      text.push_back(static_cast<char16_t>(c));
    }
    i += length;
  }
  return text;
}

TextBstr::TextBstr(const std::string& utf8) {
  const std::u16string wide = Utf16FromUtf8(utf8);
  value_ = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(wide.data()),
                             static_cast<uint32_t>(wide.size()));
  if (value_ == nullptr) throw Failure("out of memory");
}

TextBstr::~TextBstr() { SysFreeString(value_); }

PictureFolder::PictureFolder() {
#ifdef _WIN32
  throw Failure(
      "pictures come from the simulated terminal, which the Windows tolvactl cannot "
      "start");
#else
  std::string name = (std::filesystem::temp_directory_path() / "tolvactl-glyphs-XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) {
    throw Failure("could not make a folder for the terminal's pictures");
  }
  path_ = name;
#endif
}

PictureFolder::~PictureFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool PictureFolder::CopyPicture(const std::string& stem, const std::string& file) const {
  const std::filesystem::path picture = path_ / (stem + ".png");
  if (!std::filesystem::exists(picture)) return false;
  std::error_code error;
  std::filesystem::copy_file(picture, file, std::filesystem::copy_options::overwrite_existing,
                             error);
  if (error) throw Failure("cannot write " + file + ": " + error.message());
  return true;
}

}  // namespace tolvactl

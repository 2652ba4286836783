#include "name_text.h"

#include <stdlib.h>
#include <tolva_common/utf.h>

#include <fstream>
#include <iterator>

#include "failure.h"
#include "replacing_file.h"
#include "utf8_console.h"

namespace tolvactl {

TextBstr::TextBstr(const std::string& utf8) {
  const std::u16string wide = tolva::common::Utf16FromUtf8(utf8);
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
  // mkdtemp replaces the X's in name in place, so path_ is taken from it only afterwards.
  if (mkdtemp(name.data()) == nullptr) {
    throw Failure("could not make a folder for the terminal's pictures");
  }
  path_ = name;
#endif
}

PictureFolder::~PictureFolder() {
  // The error_code overload reports a failed removal here instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool PictureFolder::CopyPicture(const std::string& stem, const std::string& file) const {
  const std::filesystem::path picture = path_ / (stem + ".png");
  std::ifstream in(picture, std::ios::binary);
  if (!in) return false;
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.eof() && in.fail()) throw Failure("cannot read the terminal's picture");
  WriteWholeFile(file, bytes);
  return true;
}

}  // namespace tolvactl

#include "name_text.h"

#include <stdlib.h>
#include <tolva_common/utf.h>

#include "failure.h"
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
  std::filesystem::copy_file(picture, Utf8Path(file),
                             std::filesystem::copy_options::overwrite_existing, error);
  if (error) throw Failure("cannot write " + file + ": " + error.message());
  return true;
}

}  // namespace tolvactl

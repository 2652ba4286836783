// What the name and tagged-text subcommands share: a UTF-8 command-line
// text as a BSTR for the library, and the simulated terminal's pictures of
// glyph names.
#pragma once

#include <tolva.h>

#include <filesystem>
#include <string>

namespace tolvactl {

// A BSTR holding UTF-8 text as UTF-16 (invalid bytes become U+FFFD).
class TextBstr {
 public:
  explicit TextBstr(const std::string& utf8);
  ~TextBstr();
  TextBstr(const TextBstr&) = delete;
  TextBstr& operator=(const TextBstr&) = delete;
  BSTR* get() { return &value_; }

 private:
  BSTR value_;
};

// A folder the simulated terminal writes its glyph pictures to, removed
// with this.
class PictureFolder {
 public:
  PictureFolder();
  ~PictureFolder();
  PictureFolder(const PictureFolder&) = delete;
  PictureFolder& operator=(const PictureFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // Copies the picture `stem`.png to file; false when the terminal drew none
  // (the name is held as text).
  bool CopyPicture(const std::string& stem, const std::string& file) const;

 private:
  std::filesystem::path path_;
};

}  // namespace tolvactl

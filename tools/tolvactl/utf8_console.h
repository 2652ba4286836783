// tolvactl works in UTF-8 inside. Its command line comes in as UTF-8 words
// whatever the platform (Windows hands a program its arguments in the ANSI
// code page, which loses what that page lacks), and standard output and
// error show UTF-8 text correctly on a Windows console, while files and
// pipes get the UTF-8 bytes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tolvactl {

class Utf8CommandLine {
 public:
  // Windows reads the command line again as UTF-16; Linux keeps argv.
  Utf8CommandLine(int argc, char** argv);
  int Count() const { return static_cast<int>(words_.size()); }
  char** Words() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

// On Windows, std::cout and std::cerr write to a console as UTF-16
// (WriteConsoleW) when they are one; elsewhere nothing changes.
void UseUtf8Console();

// A file name given in UTF-8, as a path the system opens.
inline std::filesystem::path Utf8Path(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace tolvactl

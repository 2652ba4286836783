// No PNG library in the Windows build: --glyph-pictures is refused up front
// (options.cpp), and a message picture a state file asks for is an error.
#include "src/grey_png.h"

namespace tolvasim {

bool WritesPictures() { return false; }

bool WriteGreyPng(const std::filesystem::path&, size_t, size_t, const std::vector<uint8_t>&) {
  return false;
}

}  // namespace tolvasim

// Grey pictures as PNG files, for people to look at what a terminal shows:
// eight bits a pixel. Linux only (libpng); the Windows program has no PNG
// library and writes none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace tolvasim {

// Whether this build writes pictures at all.
bool WritesPictures();

// width x height pixels, row by row from the top (0 black, 255 white), to
// file; false (and no file) when it cannot be written or the sizes do not
// match the pixels.
bool WriteGreyPng(const std::filesystem::path& file, size_t width, size_t height,
                  const std::vector<uint8_t>& pixels);

}  // namespace tolvasim

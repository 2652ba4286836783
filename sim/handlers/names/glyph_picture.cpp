/*
 * Renders a stored name's bitmap as a grey PNG in one folder shared by the whole process.
 * WritePicture copies the folder path under the mutex that SetPictureFolder also takes, so no lock
 * is held during file work. It then removes the old picture or has WriteGlyphPng scale up the
 * bitmap.
 */
#include "handlers/names/glyph_picture.h"

#include <mutex>
#include <vector>

#include "src/grey_png.h"

namespace tolvasim::names {
namespace {

constexpr int kScale = 4;

std::mutex folder_mutex;
std::filesystem::path picture_folder;

std::filesystem::path Folder() {
  std::lock_guard lock(folder_mutex);
  return picture_folder;
}

}  // namespace

void SetPictureFolder(const std::filesystem::path& folder) {
  std::lock_guard lock(folder_mutex);
  picture_folder = folder;
}

bool WriteGlyphPng(const GlyphRecord& glyph, const std::filesystem::path& file) {
  const auto rows = static_cast<size_t>(glyph.size_selector);
  // Zero rows would make column_bytes zero and the division below invalid.
  if (rows == 0) return false;
  const size_t column_bytes = (rows + 7) / 8;
  // With 12 rows a column takes 2 bytes, so 48 bytes give 24 columns; a partial last column is
  // dropped.
  const size_t columns = glyph.bitmap.size() / column_bytes;
  if (columns == 0) return false;
  const size_t width = columns * kScale;
  const size_t height = rows * kScale;
  std::vector<uint8_t> pixels(width * height, 255);
  for (size_t x = 0; x < columns; ++x) {
    for (size_t y = 0; y < rows; ++y) {
      const uint8_t byte = glyph.bitmap[x * column_bytes + y / 8];
      if ((byte >> (7 - y % 8) & 1) == 0) continue;
      for (size_t dy = 0; dy < kScale; ++dy) {
        for (size_t dx = 0; dx < kScale; ++dx) {
          pixels[(y * kScale + dy) * width + x * kScale + dx] = 0;
        }
      }
    }
  }
  return WriteGreyPng(file, width, height, pixels);
}

void WritePicture(const StoredName& name, const std::string& stem) {
  const std::filesystem::path folder = Folder();
  if (folder.empty()) return;
  const std::filesystem::path file = folder / (stem + ".png");
  if (!name.glyph) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return;
  }
  WriteGlyphPng(*name.glyph, file);
}

}  // namespace tolvasim::names

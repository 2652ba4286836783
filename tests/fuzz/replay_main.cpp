// The replay driver that stands in for libFuzzer in every build: each file
// of the folders on the command line goes through the target's
// LLVMFuzzerTestOneInput once, in name order, from a buffer of exactly its
// size. The file in hand is named before it runs, so that a crash, a trap or
// a sanitizer report says which kept input caused it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> Inputs(const char* folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  size_t replayed = 0;
  try {
    for (int i = 1; i < argc; ++i) {
      for (const auto& path : Inputs(argv[i])) {
        std::fprintf(stderr, "replaying %s\n", path.string().c_str());
        std::ifstream file(path, std::ios::binary);
        const std::vector<uint8_t> input((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
        if (file.bad()) {
          std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
          return 1;
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
        ++replayed;
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  // An empty or missing corpus would otherwise pass unnoticed.
  if (replayed == 0) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 1;
  }
  std::printf("%zu inputs replayed\n", replayed);
  return 0;
}

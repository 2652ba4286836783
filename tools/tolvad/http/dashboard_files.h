// The dashboard's files (tools/tolvad/dashboard/), built into the program
// by cmake/TolvaEmbedFiles.cmake: served from memory, so that no path a
// request names ever reaches the file system.
#pragma once

#include <cstddef>
#include <span>

namespace tolvad {

struct EmbeddedFile {
  const char* name;  // a plain file name: "index.html", "terminals.js"
  const unsigned char* bytes;
  size_t size;
};

std::span<const EmbeddedFile> DashboardFiles();

}  // namespace tolvad

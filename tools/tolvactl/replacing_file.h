// A file that is written whole or not at all. The bytes go to a new file
// beside the one named ("office.json.k3Xq9a.part"), which Commit flushes to
// the disk and renames over it; a job that fails before, or a write the disk
// refuses, removes that file and leaves the one named as it was. Opening it
// before a job starts finds an unwritable folder before anything is read
// from a terminal. A name that is no regular file (/dev/null, a pipe) is
// written in place, as renaming over it would replace the device.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace tolvactl {

class ReplacingFile {
 public:
  // kText writes line ends as the platform's text files have them.
  enum class Mode { kText, kBinary };
  // Throws Failure "cannot write PATH: <the system's reason>".
  explicit ReplacingFile(const std::string& path, Mode mode = Mode::kText);
  ~ReplacingFile();  // removes the new file unless committed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  std::ostream& Stream() { return stream_; }
  const std::string& Path() const { return path_; }
  // The file the bytes go to until Commit, for a writer that takes a name
  // (a library writing a picture); Path itself for a device.
  const std::string& WrittenPath() const { return written_; }
  // Puts the file written under its name; throws Failure (as the
  // constructor) and removes the new file when any write or the rename
  // failed.
  void Commit();

  class Sink;

 private:
  void Discard();

  std::string path_;
  std::string target_;   // the file path_ stands for (a link's target)
  std::string written_;  // the new file, or path_ itself for a device
  std::unique_ptr<Sink> sink_;
  std::ostream stream_;
  bool committed_ = false;
};

// `bytes` as the whole of the file at `path`, through a ReplacingFile.
void WriteWholeFile(const std::string& path, std::string_view bytes,
                    ReplacingFile::Mode mode = ReplacingFile::Mode::kBinary);

}  // namespace tolvactl

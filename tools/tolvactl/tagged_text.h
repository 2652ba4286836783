// What the tagged-text subcommands share: texts between UTF-8 files and
// BSTRs, and reading a field the way a host of each platform must, since a
// missing field is a structured exception on Windows and a status on Linux.
#pragma once

#include <tolva.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvactl {

// A BSTR variable holding a tagged text; frees what the exports put in it,
// and the strings they replaced (those stay the caller's).
class TaggedText {
 public:
  explicit TaggedText(const std::string& utf8);
  ~TaggedText();
  TaggedText(const TaggedText&) = delete;
  TaggedText& operator=(const TaggedText&) = delete;
  BSTR* get();
  std::string Utf8() const;

 private:
  BSTR value_;
  std::vector<BSTR> replaced_;  // every string the variable held
};

// A new BSTR of UTF-8 text; the caller frees it.
BSTR NewBstr(const std::string& utf8);

// The whole of a file, or of standard input for "-". Throws Failure.
std::string ReadTextFile(const std::string& path);

// Runs a reader export; nothing when the field could not be delivered
// (status 0x84440001), else its result.
std::optional<int32_t> ReadField(const std::function<int32_t()>& reader);

}  // namespace tolvactl

// Records (log entries, users) written as they arrive: an aligned table
// (kept until the end, for the column widths), comma-separated values or a
// JSON document, to standard output or to a file. An empty list keeps its
// format: a header-only table or CSV, a JSON document with an empty list.
#pragma once

#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "replacing_file.h"
#include "table.h"

namespace tolvactl {

enum class Format { kTable, kCsv, kJson };

// The format --csv and --json ask for (a table when neither does); both
// together are a UsageError, found before anything is sent.
Format ChosenFormat(bool csv, bool json);

// Where --out sends the records: a file, or standard output when it is empty
// or "-". A file is written whole or not at all (ReplacingFile): open it
// before reading, so that a file that cannot be made stops the command
// before the terminal is asked for anything.
class Output {
 public:
  // Throws Failure when the file cannot be made.
  explicit Output(const std::string& path);
  std::ostream& Stream();
  bool ToFile() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }
  // Puts the file in place; throws Failure when it could not be written.
  void Close();

 private:
  std::string path_;
  std::unique_ptr<ReplacingFile> file_;
};

class RecordWriter {
 public:
  // JSON: {head..., "<list_key>": [...], "count": N}; every cell is a
  // number there except a last column of text (Columns::last_is_text).
  RecordWriter(std::ostream& out, Format format, std::vector<std::string> names, bool last_is_text,
               std::string list_key, nlohmann::ordered_json head);
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // A name beside the raw code of one column, where its meaning is known:
  // the table shows "255 (no code)", JSON adds "<column>_name" (null where
  // the code has none) and keeps the number; CSV keeps the number alone.
  struct CodeName {
    size_t column;
    std::optional<std::string> name;
  };

  void Add(std::vector<std::string> row, const std::vector<CodeName>& names = {});
  void Finish();
  size_t Count() const { return count_; }

 private:
  void Begin();

  std::ostream& out_;
  Format format_;
  Columns columns_;  // the table's rows, kept until Finish
  std::string list_key_;
  nlohmann::ordered_json head_;
  size_t count_ = 0;
};

}  // namespace tolvactl

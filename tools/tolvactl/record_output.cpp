#include "record_output.h"

#include <iostream>

namespace tolvactl {

namespace {

// A cell as CSV readers take it: text with a comma, a quote or a line end
// (a name) in quotes, its quotes doubled.
std::string CsvCell(const std::string& cell) {
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (const char c : cell) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

}  // namespace

Format ChosenFormat(bool csv, bool json) {
  if (csv && json) throw UsageError("--csv and --json ask for two formats: give one of them");
  return json ? Format::kJson : csv ? Format::kCsv : Format::kTable;
}

Output::Output(const std::string& path) : path_(path == "-" ? std::string() : path) {
  if (!path_.empty()) file_ = std::make_unique<ReplacingFile>(path_);
}

std::ostream& Output::Stream() { return file_ ? file_->Stream() : std::cout; }

void Output::Close() {
  if (file_) {
    file_->Commit();
  } else {
    std::cout.flush();
  }
}

RecordWriter::RecordWriter(std::ostream& out, Format format, std::vector<std::string> names,
                           bool last_is_text, std::string list_key, nlohmann::ordered_json head)
    : out_(out), format_(format), list_key_(std::move(list_key)), head_(std::move(head)) {
  // The columns must be set before Begin, which already writes the CSV header from them.
  columns_.names = std::move(names);
  columns_.last_is_text = last_is_text;
  Begin();
}

void RecordWriter::Begin() {
  if (format_ == Format::kCsv) {
    PrintCsv(out_, Columns{columns_.names, {}, columns_.last_is_text});
  } else if (format_ == Format::kJson) {
    out_ << "{\n";
    for (const auto& [key, value] : head_.items()) {
      // The comma after each head entry is right even for the last one, because the list follows.
      out_ << "  " << nlohmann::json(key).dump() << ": " << value.dump() << ",\n";
    }
    out_ << "  " << nlohmann::json(list_key_).dump() << ": [";
  }
}

void RecordWriter::Add(std::vector<std::string> row, const std::vector<CodeName>& names) {
  switch (format_) {
    case Format::kTable:
      for (const CodeName& named : names) {
        if (named.name) row.at(named.column) += " (" + *named.name + ")";
      }
      columns_.rows.push_back(std::move(row));
      break;
    case Format::kCsv:
      for (size_t i = 0; i < row.size(); ++i) out_ << (i ? "," : "") << CsvCell(row[i]);
      out_ << '\n';
      break;
    case Format::kJson: {
      nlohmann::ordered_json record;
      for (size_t i = 0; i < row.size(); ++i) {
        const bool text = columns_.last_is_text && i + 1 == row.size();
        if (text) {
          record[columns_.names[i]] = row[i];
        } else {
          record[columns_.names[i]] = std::stoll(row[i]);
        }
        for (const CodeName& named : names) {
          if (named.column != i) continue;
          record[columns_.names[i] + "_name"] =
              named.name ? nlohmann::ordered_json(*named.name) : nlohmann::ordered_json();
        }
      }
      out_ << (count_ == 0 ? "\n    " : ",\n    ") << record.dump();
      break;
    }
  }
  ++count_;
}

void RecordWriter::Finish() {
  if (format_ == Format::kTable) {
    PrintTable(out_, columns_);
  } else if (format_ == Format::kJson) {
    out_ << (count_ == 0 ? "],\n" : "\n  ],\n") << "  \"count\": " << count_ << "\n}\n";
  }
}

}  // namespace tolvactl

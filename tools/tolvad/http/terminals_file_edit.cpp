/*
 * Edits a TOML file as lines of text and uses the parser only to learn which lines belong to a
 * terminal. TerminalTable renders the new lines; EditTerminal splices them in, writes a temporary
 * file and has the caller's check accept it before the rename. Nothing here locks: a caller must
 * hold one lock over FileHasTerminal and EditTerminal, or two edits could start from the same text
 * and the later rename would lose the other's change.
 */
#include "http/terminals_file_edit.h"

#include <sys/stat.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace tolvad {
namespace {

// A final newline makes no extra line: "a\nb\n" and "a\nb" both give two. A '\r' stays in its
// line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines (1-based, inclusive) the parser gives the node and its values.
std::pair<size_t, size_t> Extent(const toml::node& node) {
  size_t first = node.source().begin.line, last = node.source().end.line;
  if (const toml::table* table = node.as_table()) {
    for (const auto& [key, value] : *table) {
      first = std::min<size_t>(first, key.source().begin.line);
      last = std::max<size_t>(last, value.source().end.line);
    }
  }
  return {first, last};
}

void WriteWhole(const std::filesystem::path& path, const std::string& text, mode_t mode) {
  // "x" makes the open fail when the file exists, so nothing is overwritten. The mode is set
  // before the text goes in, as the text may hold terminals' keys.
  FILE* out = std::fopen(path.c_str(), "wx");
  if (out == nullptr) throw EditError("could not write " + path.string());
  ::fchmod(fileno(out), mode);
  // fsync comes before the caller's rename, so that a crash cannot leave the new name on contents
  // that never reached the disk.
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                       std::fflush(out) == 0 && ::fsync(fileno(out)) == 0;
  if (std::fclose(out) != 0 || !written) {
    std::remove(path.c_str());
    throw EditError("could not write " + path.string());
  }
}

}  // namespace

// Unset fields are left out. The file's key is "device-id" where the API says "device_id". TOML
// integers are 64-bit and signed, hence the casts, which hold every uint32_t.
std::string TerminalTable(const std::string& name, const tolva_terminals::NamedTerminal& terminal) {
  toml::table entry;
  if (terminal.tcp) entry.insert("tcp", *terminal.tcp);
  if (terminal.relay) entry.insert("relay", *terminal.relay);
  if (!terminal.device_id.empty()) entry.insert("device-id", terminal.device_id);
  if (terminal.key) entry.insert("key", static_cast<int64_t>(*terminal.key));
  if (terminal.machine) entry.insert("machine", static_cast<int64_t>(*terminal.machine));
  if (!terminal.groups.empty()) {
    toml::array groups;
    for (const std::string& group : terminal.groups) groups.push_back(group);
    entry.insert("groups", groups);
  }
  std::ostringstream out;
  out << toml::table{{name, entry}};
  std::string text = out.str();
  if (text.empty() || text.back() != '\n') text += '\n';
  return text;
}

// A file that does not parse counts as naming nobody; a POST then goes on to EditTerminal, which
// reports why.
bool FileHasTerminal(const std::filesystem::path& file, const std::string& name) {
  try {
    return toml::parse_file(file.string())[name].is_table();
  } catch (const toml::parse_error&) {
    return false;
  }
}

void EditTerminal(const std::filesystem::path& file, const std::string& name,
                  const std::optional<std::string>& table,
                  const std::function<void(const std::filesystem::path&)>& check) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw EditError("the file of terminals " + file.string() + " could not be read");
  std::stringstream whole;
  whole << in.rdbuf();
  toml::table parsed;
  try {
    parsed = toml::parse(whole.str(), file.string());
  } catch (const toml::parse_error& error) {
    throw EditError("the file of terminals " + file.string() +
                    " is not TOML: " + std::string(error.description()));
  }
  std::vector<std::string> lines = Lines(whole.str());
  const toml::node* old = parsed.get(name);
  const std::vector<std::string> added = table ? Lines(*table) : std::vector<std::string>{};
  if (old != nullptr) {
    const auto [first, last] = Extent(*old);
    // Keeps erase within the vector if the parser gave no usable position.
    if (first < 1 || last > lines.size() || first > last) {
      throw EditError("the terminal '" + name + "' could not be found in the file's lines");
    }
    // From 1-based inclusive to half-open: {5, 9} erases indexes 4 to 8, and the new lines go in
    // at index 4, where the old table stood.
    lines.erase(lines.begin() + static_cast<long>(first - 1),
                lines.begin() + static_cast<long>(last));
    lines.insert(lines.begin() + static_cast<long>(first - 1), added.begin(), added.end());
  } else {
    if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
    lines.insert(lines.end(), added.begin(), added.end());
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";

  struct stat about {};
  const mode_t mode = ::stat(file.c_str(), &about) == 0 ? (about.st_mode & 07777) : 0600;
  // In the same directory, so that the rename stays within one filesystem. A leftover of that name
  // is removed first, or the exclusive open would fail.
  const std::filesystem::path temporary =
      file.parent_path() / ("." + file.filename().string() + ".tolvad-" + std::to_string(getpid()));
  std::remove(temporary.c_str());
  WriteWhole(temporary, text, mode);
  try {
    check(temporary);
  } catch (...) {
    std::remove(temporary.c_str());
    throw;
  }
  if (std::rename(temporary.c_str(), file.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw EditError("could not replace " + file.string());
  }
}

}  // namespace tolvad

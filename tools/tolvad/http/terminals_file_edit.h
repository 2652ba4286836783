// Changes one terminal of the file of terminals and leaves every other line
// as it was, comments included: the terminal's lines (its [name] header to
// its last value, as the TOML parser places them) are replaced, removed, or
// added at the end. The new file is written beside the old one, checked,
// and renamed over it, so a reader sees the old file or the new one whole.
#pragma once

#include <tolva_terminals.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace tolvad {

// What the change could not do: the file is as it was.
class EditError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The terminal as its [name] table, in the file's keys.
std::string TerminalTable(const std::string& name, const tolva_terminals::NamedTerminal& terminal);

// `table`: the terminal's new text (TerminalTable), or nullopt to remove it.
// `check` is given the new file before it replaces the old one and throws
// to refuse it. Throws EditError, or what `check` throws.
void EditTerminal(const std::filesystem::path& file, const std::string& name,
                  const std::optional<std::string>& table,
                  const std::function<void(const std::filesystem::path&)>& check);

// Whether the file names the terminal.
bool FileHasTerminal(const std::filesystem::path& file, const std::string& name);

}  // namespace tolvad

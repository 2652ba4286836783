// A name written to a terminal, read back: the terminal keeps what its code
// page and its room allow, and says nothing of what it dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tolvactl {

// What user `user`'s name reads back as, when that is not `written` (a text
// of spaces alone stands for no name); none when it matches or reads back
// not at all.
std::optional<std::string> StoredNameDiffers(int32_t machine, int32_t user,
                                             const std::string& written);

// "this terminal keeps 26 ANSI bytes in the code page ..." for the
// connected terminal's family, as restore words it.
std::string NameRoomWords(int32_t machine);

}  // namespace tolvactl

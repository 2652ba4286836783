#include "name_readback.h"

#include <tolva.h>

#include "admin_call.h"
#include "backup_document.h"

namespace tolvactl {

std::optional<std::string> StoredNameDiffers(int32_t machine, int32_t user,
                                             const std::string& written) {
  BSTR back = nullptr;
  if (_GetUserName1(machine, user, &back) == 0) return std::nullopt;
  const std::string stored = TakeText(back);
  const bool blank = written.find_first_not_of(' ') == std::string::npos;
  if (stored == (blank ? std::string() : written)) return std::nullopt;
  return stored;
}

std::string NameRoomWords(int32_t machine) {
  const backup::NameRoom room = backup::UserNameRoom(backup::IdentifyFamily(machine));
  if (room.utf16) return "this terminal keeps " + std::to_string(room.units) + " UTF-16 units";
  return "this terminal keeps " + std::to_string(room.units) +
         " ANSI bytes, and a character its code page lacks is replaced";
}

}  // namespace tolvactl

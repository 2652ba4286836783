#include "terminal/name_cut.h"

namespace tolva {

std::u16string_view CutName(std::u16string_view name, size_t units) {
  name = name.substr(0, name.find(u'\0'));
  if (name.size() <= units) return name;
  const char16_t last = units > 0 ? name[units - 1] : u'\0';
  const bool half_pair = last >= 0xD800 && last <= 0xDBFF;
  return name.substr(0, half_pair ? units - 1 : units);
}

}  // namespace tolva

// The one rule for cutting a name into a terminal's field: every name the
// library sends (user, company and department names, NameInfo records, a
// font's face name) goes through it.
#pragma once

#include <cstddef>
#include <string_view>

namespace tolva {

// The part of `name` a field of `units` UTF-16 units takes: up to its first
// NUL, at most `units` units, and never half a surrogate pair (a high
// surrogate whose low half the cut leaves out goes too, as a terminal would
// show it as a wrong character).
std::u16string_view CutName(std::u16string_view name, size_t units);

}  // namespace tolva

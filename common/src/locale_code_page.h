// The Windows ANSI code page a Linux host stands for. Terminals keep names
// and texts in a Windows code page, never in UTF-8, so the choice follows
// the locale's language the way Windows picks a system code page, not the
// character set the locale names.
#pragma once

#include <string>
#include <string_view>

namespace tolva::common {

// The code page Windows gives the language of a locale name such as
// "de_DE.UTF-8", "sr_RS@latin", "zh_TW" or "C": 1252 for Western languages,
// for "C", "POSIX" and for languages Windows gives no ANSI code page.
int WindowsCodePageOfLocale(std::string_view locale);

// The iconv name of a code page as a user writes it: a Windows code page
// number ("1252", "932") or any iconv name ("CP1252", "GBK"), kept as is.
std::string IconvCodePageName(std::string_view setting);

}  // namespace tolva::common

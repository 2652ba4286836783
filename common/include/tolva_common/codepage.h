// Multi-byte text in the ANSI code pages, as terminals speak it.
//
// On Windows these are the thread's (CP_THREAD_ACP) and the system's (CP_ACP)
// ANSI code pages. On Linux both are the one code page named by the
// TOLVA_ANSI_CODEPAGE setting (an iconv name such as "CP1252" or "GBK"),
// defaulting to the locale's character set; conversion goes through iconv.
#pragma once

#include <string>
#include <string_view>

namespace tolva::common {

enum class CodePage { ThreadAnsi, SystemAnsi };

// Characters the code page cannot hold become '?'. Never throws on bad input;
// an unusable code page gives the ASCII subset.
std::string WideToMultiByte(std::u16string_view text, CodePage page);
std::u16string MultiByteToWide(std::string_view text, CodePage page);

}  // namespace tolva::common

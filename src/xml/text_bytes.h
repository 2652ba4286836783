// A host's UTF-16 text as the bytes the helpers work on, and back: the
// calling thread's ANSI code page, each conversion ending at the first NUL.
#pragma once

#include <tolva_com.h>

#include <string>
#include <string_view>

namespace tolva::xml {

std::string TextBytes(std::u16string_view text);
std::u16string BytesText(std::string_view bytes);

// The text of a BSTR variable or value (null: empty) as bytes.
std::string BstrBytes(const BSTR text);

// A new BSTR holding bytes converted back; null when memory runs out.
BSTR NewBstrFromBytes(std::string_view bytes);

}  // namespace tolva::xml

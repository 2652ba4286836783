// The exchanges every name export is made of: a name read back in its
// reading form, a record sent, and the text handed to the host.
#pragma once

#include <tolva_com.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connection/exchange.h"
#include "names/name_forms.h"

namespace tolva::names {

// Receives the form's bytes after an accepted reply and decodes them.
bool ReceiveName(Exchange& exchange, const ReadingForm& form, std::u16string& name);

// Sends the command, the record as a block, and takes the reply.
int32_t SendRecord(Exchange& exchange, CommandCode code, uint16_t sub_code, uint32_t parameter,
                   const std::vector<uint8_t>& record);

// Hands name to the host as a new BSTR, or in a VARIANT of type VT_BSTR;
// the earlier contents are overwritten, not freed. False when memory ran
// out, with nothing written.
bool GiveName(std::u16string_view name, BSTR* out);
bool GiveName(std::u16string_view name, VARIANT* out);

// The text a VARIANT argument carries; none when it is not of type VT_BSTR.
std::optional<std::u16string_view> VariantText(const VARIANT& value);

}  // namespace tolva::names

#include "names/name_exchange.h"

#include <array>

#include "platform/bstr.h"
#include "platform/safe_array.h"

namespace tolva::names {

bool ReceiveName(Exchange& exchange, const ReadingForm& form, std::u16string& name) {
  std::array<uint8_t, kLongestReadingForm> bytes{};
  if (!exchange.ReceiveData(bytes.data(), form.bytes)) return false;
  name = DecodeName(form, bytes.data());
  return true;
}

int32_t SendRecord(Exchange& exchange, CommandCode code, uint16_t sub_code, uint32_t parameter,
                   const std::vector<uint8_t>& record) {
  if (!exchange.Send(code, sub_code, parameter)) return 0;
  if (!exchange.SendBlock(record.data(), static_cast<uint32_t>(record.size()))) return 0;
  if (!exchange.Accepted()) return 0;
  return exchange.Succeed();
}

bool GiveName(std::u16string_view name, BSTR* out) {
  const BSTR text = platform::BstrAllocate(name);
  if (text == nullptr) return false;
  *out = text;
  return true;
}

bool GiveName(std::u16string_view name, VARIANT* out) {
  const BSTR text = platform::BstrAllocate(name);
  if (text == nullptr) return false;
  // What the VARIANT held is freed first, as a host reusing one expects.
  if (platform::ClearVariantValue(out) != S_OK) {
    platform::BstrFree(text);
    return false;
  }
  out->vt = VT_BSTR;
  out->bstrVal = text;
  return true;
}

std::optional<std::u16string_view> VariantText(const VARIANT& value) {
  if (value.vt != VT_BSTR) return std::nullopt;
  return platform::BstrView(value.bstrVal);
}

}  // namespace tolva::names

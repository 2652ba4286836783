// _GetCompanyName, _GetCompanyName1, _SetCompanyName and _SetCompanyName1:
// the company name a terminal shows.
#include "frame/machine_call.h"
#include "names/name_exchange.h"
#include "names/name_selection.h"
#include "platform/bstr.h"

using namespace tolva;
using namespace tolva::names;

namespace {

// Mode 1 carries a name; mode 0 clears the glyph record (the text record
// takes no mode and always carries the name given).
constexpr uint32_t kModeWithName = 1;

template <typename Out>
int32_t GetCompanyName(int32_t machine, Out* out) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    if (out == nullptr) return InvalidRequest(context);
    const NameForms forms = CompanyNameForms(context);
    Exchange exchange(context, machine);
    if (!exchange.Send(CommandCode::ReadCompanyName, 0, 0)) return 0;
    if (!exchange.Accepted()) return 0;
    std::u16string name;
    if (!ReceiveName(exchange, forms.reading, name)) return 0;
    if (!GiveName(name, out)) return 0;
    return exchange.Succeed();
  });
}

int32_t SetCompanyName(MachineContext& context, int32_t machine, int32_t mode,
                       std::u16string_view name) {
  if (!InRange(mode, 0, kModeWithName)) return InvalidRequest(context);
  const NameForms forms = CompanyNameForms(context);
  const RecordLayout& layout = *forms.writing;
  Exchange exchange(context, machine);
  uint32_t number = 0;
  if (layout.glyph) {
    number = static_cast<uint32_t>(mode);
    // The glyph record has no way to say "no name" in mode 1.
    if (number == kModeWithName && BlankName(name)) return InvalidRequest(context);
    if (number != kModeWithName) name = {};
  }
  std::vector<uint8_t> record;
  if (BuildRecord(layout, number, name, forms.prepare, record) != BuildResult::Built) return 0;
  return SendRecord(exchange, CommandCode::WriteCompanyName, 0, 0, record);
}

}  // namespace

int32_t _GetCompanyName(int32_t machine, VARIANT* name) { return GetCompanyName(machine, name); }

int32_t _GetCompanyName1(int32_t machine, BSTR* name) { return GetCompanyName(machine, name); }

int32_t _SetCompanyName(int32_t machine, int32_t mode, VARIANT* name) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    if (name == nullptr) return InvalidRequest(context);
    const auto text = VariantText(*name);
    if (!text) return 0;  // not a name: refused before anything, LastError untouched
    return SetCompanyName(context, machine, mode, *text);
  });
}

int32_t _SetCompanyName1(int32_t machine, int32_t mode, BSTR* name) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    if (name == nullptr) return InvalidRequest(context);
    return SetCompanyName(context, machine, mode, platform::BstrView(*name));
  });
}

// _GetDepartName and _SetDepartName: the names of a terminal's departments,
// addressed by a kind (0 or 1) and an index.
#include <optional>

#include "frame/machine_call.h"
#include "names/name_exchange.h"
#include "names/name_selection.h"
#include "platform/bstr.h"

using namespace tolva;
using namespace tolva::names;

namespace {

// A department that exists but was never named: result word 0, value 1.
constexpr uint32_t kUnnamedDepartment = 1;

// The index the terminal is sent: kind 0 indexes go as they are, kind 1
// indexes count from 1 and go one lower. None when the family does not take
// the kind or the index.
std::optional<uint32_t> DepartmentParameter(const DepartmentForms& forms, int32_t kind,
                                            int32_t index) {
  if (kind == 0 && InRange(index, 0, forms.kind0_last)) return static_cast<uint32_t>(index);
  if (kind == 1 && InRange(index, 1, forms.kind1_last)) return static_cast<uint32_t>(index) - 1;
  return std::nullopt;
}

}  // namespace

int32_t _GetDepartName(int32_t machine, int32_t index, int32_t kind, BSTR* name) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    const DepartmentForms forms = DepartmentNameForms(context);
    const auto parameter = DepartmentParameter(forms, kind, index);
    if (name == nullptr || !parameter) return InvalidRequest(context);
    Exchange exchange(context, machine);
    if (!exchange.Send(CommandCode::ReadDepartmentName, static_cast<uint16_t>(kind), *parameter)) {
      return 0;
    }
    uint16_t word = 0;
    uint32_t value = 0;
    if (!exchange.Reply(&word, &value)) return 0;
    std::u16string text;
    if (word == 0 && value != kUnnamedDepartment) return 0;
    if (word != 0 && !ReceiveName(exchange, forms.forms.reading, text)) return 0;
    if (!GiveName(text, name)) return 0;
    return exchange.Succeed();
  });
}

int32_t _SetDepartName(int32_t machine, int32_t index, int32_t kind, BSTR* name) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    const DepartmentForms forms = DepartmentNameForms(context);
    const auto parameter = DepartmentParameter(forms, kind, index);
    if (name == nullptr || !parameter) return InvalidRequest(context);
    Exchange exchange(context, machine);
    std::vector<uint8_t> record;
    if (BuildRecord(*forms.forms.writing, 0, platform::BstrView(*name), forms.forms.prepare,
                    record) != BuildResult::Built) {
      return 0;
    }
    return SendRecord(exchange, CommandCode::WriteDepartmentName, static_cast<uint16_t>(kind),
                      *parameter, record);
  });
}

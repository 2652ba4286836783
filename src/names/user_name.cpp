// _GetUserName, _GetUserName1, _SetUserName and _SetUserName1: the display
// name of one enrolled user, read back as text and written as text or as a
// glyph bitmap, as the terminal's family takes it.
#include "frame/machine_call.h"
#include "names/name_exchange.h"
#include "names/name_selection.h"
#include "platform/bstr.h"
#include "terminal/enroll_number_limit.h"

using namespace tolva;
using namespace tolva::names;

namespace {

template <typename Out>
int32_t GetUserName(int32_t machine, int32_t enroll_number, Out* out) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    if (out == nullptr || !InRange(enroll_number, 1, EnrollNumberLimit(context))) {
      return InvalidRequest(context);
    }
    const NameForms forms = UserNameForms(context);
    const auto number = static_cast<uint32_t>(enroll_number);
    Exchange exchange(context, machine);
    if (!exchange.Send(CommandCode::ReadUserName, 0, number)) return 0;
    if (!exchange.Accepted()) return 0;
    std::u16string name;
    if (!ReceiveName(exchange, forms.reading, name)) return 0;
    if (!GiveName(name, out)) return 0;
    return exchange.Succeed();
  });
}

int32_t SetUserName(MachineContext& context, int32_t machine, int32_t enroll_number,
                    std::u16string_view name) {
  if (!InRange(enroll_number, 1, EnrollNumberLimit(context))) return InvalidRequest(context);
  const NameForms forms = UserNameForms(context);
  const auto number = static_cast<uint32_t>(enroll_number);
  Exchange exchange(context, machine);
  std::vector<uint8_t> record;
  // A failed preparation or a missing glyph library sends nothing.
  if (BuildRecord(*forms.writing, number, name, forms.prepare, record) != BuildResult::Built) {
    return 0;
  }
  const uint32_t parameter = forms.writing->number_parameter ? number : 0;
  return SendRecord(exchange, CommandCode::WriteUserName, 0, parameter, record);
}

}  // namespace

int32_t _GetUserName(int32_t /*ignored*/, int32_t machine, int32_t enroll_number,
                     int32_t /*ignored*/, VARIANT* name) {
  return GetUserName(machine, enroll_number, name);
}

int32_t _GetUserName1(int32_t machine, int32_t enroll_number, BSTR* name) {
  return GetUserName(machine, enroll_number, name);
}

int32_t _SetUserName(int32_t /*ignored*/, int32_t machine, int32_t enroll_number,
                     int32_t /*ignored*/, VARIANT* name) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    if (name == nullptr) return InvalidRequest(context);
    // Any other type is not a name: refused before anything, LastError untouched.
    const auto text = VariantText(*name);
    if (!text) return 0;
    return SetUserName(context, machine, enroll_number, *text);
  });
}

int32_t _SetUserName1(int32_t machine, int32_t enroll_number, BSTR* name) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    if (name == nullptr) return InvalidRequest(context);
    return SetUserName(context, machine, enroll_number, platform::BstrView(*name));
  });
}

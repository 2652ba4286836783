// _XML_AddBinaryNameGlyph: a user's name as the "NameInfo" record the
// connected terminal's family takes, appended to a request text for the
// general operation. Nothing is exchanged: the machine only names the family.
#include <tolva.h>

#include <vector>

#include "frame/machine_call.h"
#include "platform/bstr.h"
#include "terminal/family_match.h"
#include "xml/append_element.h"
#include "xml/name_glyph_forms.h"
#include "xml/value_codec.h"

using namespace tolva;
using namespace tolva::xml;

int32_t _XML_AddBinaryNameGlyph(int32_t machine, BSTR* xml, BSTR* name) {
  return MachineCall(machine, 0, [&](MachineContext& context) -> int32_t {
    context.LastError = kNotDone;
    if (xml == nullptr) return InvalidRequest(context);
    const std::u16string_view text = platform::BstrView(name != nullptr ? *name : nullptr);
    std::vector<uint8_t> record;
    const NameInfoForm& form = NameGlyphForm(context.DeviceType, context.DeviceVersion);
    if (BuildNameInfo(form, text, LoadedGlyphOperations(), record) != NameInfoResult::Built) {
      return 0;
    }
    if (AppendElement(xml, "NameInfo",
                      [&](ElementWriter& writer) { return EncodeBinary(writer, record); }) != 1) {
      return 0;
    }
    context.LastError = kSuccess;
    return 1;
  });
}

// _GeneralOperationXML: one tagged-text request to a terminal, its tagged-text
// response back in the host's variable. The library reads only "MachineID"
// (and, on the two name-translating models, "REQUEST"); everything else is
// the terminal's business.
#include <tolva.h>

#include <string>
#include <vector>

#include "connection/exchange.h"
#include "frame/last_error.h"
#include "frame/machine_registry.h"
#include "platform/bstr.h"
#include "xml/field_failure.h"
#include "xml/name_translation.h"
#include "xml/response_text.h"
#include "xml/tagged_text.h"
#include "xml/text_bytes.h"
#include "xml/value_codec.h"

using namespace tolva;
using namespace tolva::xml;

namespace {

// Far above any response a terminal sends (they fit the 512 KiB working
// buffer), and low enough that a corrupt length cannot exhaust memory.
constexpr uint32_t kMaxResponseBytes = 16u << 20;

enum class UserNameRequest { None, Set, Get };

// What REQUEST asks of a name-translating model; false when it is missing.
bool ReadUserNameRequest(const std::string& request, UserNameRequest& kind) {
  const std::optional<std::string_view> field = FindField(request, "REQUEST");
  if (!field) return false;
  const std::u16string value = BytesText(DecodeString(*field));
  kind = value == u"SetUserName"   ? UserNameRequest::Set
         : value == u"GetUserName" ? UserNameRequest::Get
                                   : UserNameRequest::None;
  return true;
}

// Steps 2 to 10 of the exchange: the response bytes, or false.
bool Exchange200(MachineContext& context, std::string request, std::vector<char>& response) {
  context.LastError = kNotDone;
  if (request.size() % 2 != 0) request += '\0';  // the block ends on a whole word
  const std::optional<std::string_view> machine_id = FindField(request, "MachineID");
  if (!machine_id) return false;
  Exchange exchange(context, DecodeInteger(*machine_id));
  const auto length = static_cast<uint32_t>(request.size());
  if (!exchange.Send(CommandCode::GeneralXml, 0, length)) return false;
  if (!exchange.Accepted()) return false;
  if (!exchange.SendBlock(request.data(), length)) return false;
  if (!exchange.Accepted()) return false;
  uint32_t response_length = 0;
  if (!exchange.Accepted(&response_length)) return false;
  if (response_length > kMaxResponseBytes) {  // negative ones included
    context.LastError = kReceiveFailed;
    return false;
  }
  response.assign(response_length + 1, '\0');
  if (!exchange.ReceiveBlock(response.data(), response_length)) return false;
  exchange.Succeed();
  return true;
}

// The export's body for a connected machine.
int32_t GeneralOperation(MachineContext& context, BSTR* xml, bool& failed) {
  if (xml == nullptr) {
    context.LastError = kInvalidRequest;
    return 0;
  }
  std::string request = BstrBytes(*xml);
  const NameTranslatingModel* model =
      FindNameTranslatingModel(context.DeviceType, context.DeviceVersion);
  UserNameRequest kind = UserNameRequest::None;
  if (model != nullptr && !ReadUserNameRequest(request, kind)) {
    failed = true;
    return 0;
  }
  BSTR extended = nullptr;  // the request with its NameInfo: ours until the caller has it
  if (kind == UserNameRequest::Set) {
    const TranslationResult added = AddNameInfo(*model, request);
    // A request without its fields is the host's, as a missing REQUEST
    // is: reported before the last error is touched.
    if (added == TranslationResult::FieldFailure) {
      failed = true;
      return 0;
    }
    if (added != TranslationResult::Done) {
      context.LastError = kNotDone;
      return 0;
    }
    // The request keeps its NameInfo whatever the exchange does.
    extended = NewBstrFromBytes(request);
    if (extended == nullptr) {
      context.LastError = kNotDone;
      return 0;
    }
    *xml = extended;
  }

  std::vector<char> received;
  if (!Exchange200(context, request, received)) return 0;
  const std::optional<std::string> response =
      ResponseText(std::string_view(received.data(), received.size()),
                   kind == UserNameRequest::Get ? model : nullptr);
  if (!response) {
    context.LastError = kNotDone;
    return 0;
  }
  const BSTR result = NewBstrFromBytes(*response);
  if (result == nullptr) {
    context.LastError = kNotDone;
    return 0;
  }
  // The response replaces the request this call stored: that one was
  // never the caller's, so it is freed here.
  if (extended != nullptr) platform::BstrFree(extended);
  *xml = result;
  return 1;
}

}  // namespace

int32_t _GeneralOperationXML(int32_t machine, BSTR* xml) {
  return FieldExport(0, [&](bool& failed) -> int32_t {
    const ContextPtr context = Registry().Lookup(machine);
    if (!context) return 0;
    try {
      return GeneralOperation(*context, xml, failed);
    } catch (...) {
      context->LastError = kNotDone;  // out of memory, at whatever step
      return 0;
    }
  });
}

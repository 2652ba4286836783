/*
 * Cuts the terminal's answer at its first NUL before UserName is appended, since an element behind
 * a NUL would be lost in conversion.
 */
#include "xml/response_text.h"

namespace tolva::xml {

std::optional<std::string> ResponseText(std::string_view received,
                                        const NameTranslatingModel* user_name_model) {
  std::string response(received.substr(0, received.find('\0')));
  if (user_name_model != nullptr &&
      AddUserName(*user_name_model, response) != TranslationResult::Done) {
    return std::nullopt;
  }
  return response;
}

}  // namespace tolva::xml

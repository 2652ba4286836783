// What the host gets from the bytes a terminal answered a tagged-text
// request with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xml/name_translation.h"

namespace tolva::xml {

// The response up to its first NUL; when user_name_model is given (a
// GetUserName request to a name-translating model), with the "UserName"
// decoded from its "UserNameA" appended. Nothing when that is missing or not
// hexadecimal.
std::optional<std::string> ResponseText(std::string_view received,
                                        const NameTranslatingModel* user_name_model);

}  // namespace tolva::xml

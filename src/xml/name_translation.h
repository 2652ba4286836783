// The two terminal models that keep user names in a form of their own: the
// general operation renders a SetUserName request's name into the model's
// "NameInfo" record, and decodes a GetUserName response's "UserNameA" (bytes
// in the system ANSI code page) into a "UserName" the host can read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "terminal/family_match.h"
#include "xml/name_info.h"

namespace tolva::xml {

struct NameTranslatingModel {
  FamilyMatch Applies;
  const NameInfoForm* Form;
  size_t UserNameALength;  // bytes, and characters of the UserName added
};

// Null for every other terminal.
const NameTranslatingModel* FindNameTranslatingModel(int32_t device_type, int32_t device_version);

enum class TranslationResult { Done, FieldFailure, Refused };

// SetUserName: appends the "NameInfo" record for the request's "UserName"
// (binary unicode, 48 bytes at most) to request. Refused when the record
// cannot be built or does not fit.
TranslationResult AddNameInfo(const NameTranslatingModel& model, std::string& request);

// GetUserName: appends "UserName" for the response's "UserNameA". Refused
// when that is missing or not hexadecimal.
TranslationResult AddUserName(const NameTranslatingModel& model, std::string& response);

}  // namespace tolva::xml

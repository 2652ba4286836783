#include "xml/name_translation.h"

#include <tolva_common/codepage.h>

#include <cstdint>
#include <vector>

#include "xml/tagged_text.h"
#include "xml/value_codec.h"

namespace tolva::xml {
namespace {

constexpr NameTranslatingModel kModels[] = {
    {FamilyMatch::OfVersion(3, VersionTest::Is, 0x312), &kMetrics24ShortForm, 26},
    {FamilyMatch::OfVersion(2, VersionTest::Is, 0x12), &kPlain8Form, 10},
};

constexpr size_t kRequestNameBytes = 48;  // 24 UTF-16 characters

}  // namespace

const NameTranslatingModel* FindNameTranslatingModel(int32_t device_type, int32_t device_version) {
  return FirstMatch(kModels, device_type, device_version);
}

TranslationResult AddNameInfo(const NameTranslatingModel& model, std::string& request) {
  const std::optional<std::string_view> field = FindField(request, "UserName");
  std::u16string name;
  if (!field || DecodeUnits(*field, kRequestNameBytes, name) != BinaryResult::Decoded) {
    return TranslationResult::FieldFailure;
  }
  std::vector<uint8_t> record;
  if (BuildNameInfo(*model.Form, name, LoadedGlyphOperations(), record) != NameInfoResult::Built) {
    return TranslationResult::Refused;
  }
  ElementWriter writer(request, "NameInfo");
  // A refusal here can leave part of the element in request, so a caller must not send it.
  const bool whole = EncodeBinary(writer, record) && writer.Close();
  return whole ? TranslationResult::Done : TranslationResult::Refused;
}

TranslationResult AddUserName(const NameTranslatingModel& model, std::string& response) {
  const std::optional<std::string_view> field = FindField(response, "UserNameA");
  std::vector<uint8_t> bytes(model.UserNameALength, 0);
  if (!field || DecodeBinary(*field, bytes) != BinaryResult::Decoded) {
    return TranslationResult::Refused;
  }
  std::string_view stored(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  stored = stored.substr(0, stored.find('\0'));
  // All N characters travel, zeros included; N non-zero bytes keep all N.
  std::u16string name = common::MultiByteToWide(stored, common::CodePage::SystemAnsi);
  name.resize(model.UserNameALength, u'\0');
  // The response is the terminal's and may be larger than an Add would
  // take: the element is appended whatever its size.
  ElementWriter writer(response, "UserName", SIZE_MAX);
  EncodeUnits(writer, name);
  writer.Close();
  return TranslationResult::Done;
}

}  // namespace tolva::xml

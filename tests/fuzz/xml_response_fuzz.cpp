// libFuzzer target: what the general operation makes of the bytes a
// terminal answered. The first byte picks the terminal (an ordinary one, or
// one of the two name-translating models asked for a user name), the rest
// is the response block, in a buffer of exactly its size.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "xml/name_translation.h"
#include "xml/response_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int pick = data[0] % 3;
  const tolva::xml::NameTranslatingModel* model =
      pick == 0   ? nullptr
      : pick == 1 ? tolva::xml::FindNameTranslatingModel(3, 0x312)
                  : tolva::xml::FindNameTranslatingModel(2, 0x12);
  const std::vector<char> received(data + 1, data + size);
  const std::optional<std::string> response =
      tolva::xml::ResponseText(std::string_view(received.data(), received.size()), model);
  // Without translation the response is the bytes up to the first NUL.
  if (model == nullptr && (!response || response->size() > received.size())) __builtin_trap();
  return 0;
}

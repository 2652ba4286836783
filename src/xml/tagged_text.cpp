/*
 * Finds a field by searching for the tag's name and checking what surrounds each hit, and appends
 * elements piece by piece under a size limit. FindField looks for the opening and closing tags
 * separately, each from the start of the text, and returns a view that holds only while the text
 * is unchanged. A writer that has refused one piece refuses the later ones too, so the result of
 * Close alone tells whether the element is whole.
 */
#include "xml/tagged_text.h"

namespace tolva::xml {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Where the first tag of name starts (at name, behind its '<' or "</") and
// where its '>' is, for tags whose name is preceded by prefix.
struct TagPlace {
  size_t name;
  size_t close;
};

std::optional<TagPlace> FindTag(std::string_view text, std::string_view name,
                                std::string_view prefix) {
  // An empty name matches at each position, so the step must be at least 1 for the loop to
  // advance.
  const size_t step = name.empty() ? 1 : name.size();
  for (size_t at = text.find(name, prefix.size()); at != std::string_view::npos;
       at = text.find(name, at + step)) {
    if (text.substr(at - prefix.size(), prefix.size()) != prefix) continue;
    const size_t close = text.find('>', at);
    // Without a '>' behind this occurrence, none behind it has one either.
    if (close == std::string_view::npos) return std::nullopt;
    if (TrimTrailingBlanks(text.substr(at, close - at)) == name) return TagPlace{at, close};
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> FindField(std::string_view text, std::string_view tag) {
  while (!tag.empty() && IsBlank(tag.front())) tag.remove_prefix(1);
  const std::optional<TagPlace> opening = FindTag(text, tag, "<");
  if (!opening) return std::nullopt;
  const std::optional<TagPlace> closing = FindTag(text, tag, "</");
  if (!closing) return std::nullopt;
  const size_t begin = opening->close + 1;
  const size_t end = closing->name - 2;  // its '<'
  // For a one-letter tag around the value 5, begin is 3 and end is 4. Equal positions mean a
  // present but empty value; an end before begin would wrap the unsigned length.
  if (end < begin) return std::nullopt;
  return text.substr(begin, end - begin);
}

ElementWriter::ElementWriter(std::string& text, std::string_view tag, size_t capacity)
    : text_(text), tag_(tag), capacity_(capacity) {
  if (text_.size() + tag_.size() + 2 > capacity_) {
    failed_ = true;
    return;
  }
  text_ += '<';
  text_ += tag_;
  text_ += '>';
}

bool ElementWriter::Put(std::string_view piece) {
  if (failed_ || text_.size() + piece.size() > capacity_) {
    failed_ = true;
    return false;
  }
  text_ += piece;
  return true;
}

bool ElementWriter::Put(char byte) { return Put(std::string_view(&byte, 1)); }

bool ElementWriter::Close() {
  // The 5 counts two characters before the tag and three after it. Put reserves no room for them,
  // so a value that fits can still fail here.
  if (failed_ || text_.size() + tag_.size() + 5 > capacity_) {
    failed_ = true;
    return false;
  }
  text_ += "</";
  text_ += tag_;
  text_ += ">\r\n";
  return true;
}

}  // namespace tolva::xml

#include "xml/tagged_text.h"

namespace tolva::xml {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Where the first tag of name starts (at name, behind its '<' or "</") and
// where its '>' is, for tags whose name is preceded by prefix.
struct TagPlace {
  size_t name;
  size_t close;
};

// A tag is name, blanks, '>': only the blanks behind each occurrence are
// looked at, never the text up to some far '>', so a text full of
// unfinished tags is still read in one pass.
std::optional<TagPlace> FindTag(std::string_view text, std::string_view name,
                                std::string_view prefix) {
  // Such a name could never equal the bytes up to a '>' without their
  // trailing blanks.
  if (name.find('>') != std::string_view::npos || (!name.empty() && IsBlank(name.back()))) {
    return std::nullopt;
  }
  const size_t step = name.empty() ? 1 : name.size();
  for (size_t at = text.find(name, prefix.size()); at != std::string_view::npos;
       at = text.find(name, at + step)) {
    if (text.substr(at - prefix.size(), prefix.size()) != prefix) continue;
    size_t close = at + name.size();
    while (close < text.size() && IsBlank(text[close])) ++close;
    // Nothing but blanks behind this occurrence: no '>' is left for any.
    if (close == text.size()) return std::nullopt;
    if (text[close] == '>') return TagPlace{at, close};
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

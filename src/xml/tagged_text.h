// Tagged text as bytes: a flat list of elements <Tag>value</Tag> CR LF with
// no declaration, root, attributes or nesting. One finder reads a field and
// one writer appends an element; every helper is built on these two.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tolva::xml {

// An Add never lets the text grow past this many bytes (plus its NUL on the
// host side): the working buffer of every terminal that reads these texts.
inline constexpr size_t kTextCapacity = 524288;

// The value of the first element named tag, or nothing when the field is
// missing. The value starts behind the first opening tag: tag right after a
// '<', running up to the next '>' with nothing but trailing blanks (so
// "<N>" and "<N  >" open N, "< N>", "<N a=1>", "<NA>" and "</N>" do not).
// It ends at the '<' of the first closing tag "</N>" or "</N  >" anywhere
// in the text; a closing tag before the value's start means no value.
// Leading blanks of tag are ignored; names compare byte for byte.
std::optional<std::string_view> FindField(std::string_view text, std::string_view tag);

// Appends one element to a text, each piece only when it still fits in
// kTextCapacity. Once a piece does not fit, nothing more is written and the
// element is left as far as it got.
class ElementWriter {
 public:
  // The writer adds to text in place, up to capacity bytes in all.
  ElementWriter(std::string& text, std::string_view tag, size_t capacity = kTextCapacity);

  // The pieces of the value, each written whole or not at all.
  bool Put(std::string_view piece);
  bool Put(char byte);
  // The closing tag and CR LF; true when the whole element was written.
  bool Close();

  bool Failed() const { return failed_; }

 private:
  std::string& text_;
  std::string_view tag_;
  size_t capacity_;
  bool failed_ = false;
};

}  // namespace tolva::xml

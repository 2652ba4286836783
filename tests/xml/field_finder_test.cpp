// Which element a tag name finds, as a table of texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "xml/tagged_text.h"

namespace tolva::xml {
namespace {

struct LookupCase {
  const char* text;
  const char* tag;
  std::optional<std::string> value;  // nothing: the field is missing
};

const LookupCase kLookups[] = {
    {"<N>v</N>", "N", "v"},
    {"<N  >v</N>", "N", "v"},
    {"<N>v</N  >", "N", "v"},
    {"<Height  >9</Height >", "Height", "9"},
    {"<N\t>v</N>", "N", "v"},
    {"< N>v</N>", "N", std::nullopt},
    {"<N attr=1>v</N>", "N", std::nullopt},
    {"<NA>v</NA>", "N", std::nullopt},
    {"</N>", "N", std::nullopt},
    {"<n>v</n>", "N", std::nullopt},     // names are case-sensitive
    {"<N>v</N>", "  N", "v"},            // leading blanks of the name do not count
    {"<N >v</N >", "N ", std::nullopt},  // trailing ones never match a tag
    {"", "N", std::nullopt},
    {"<N>v", "N", std::nullopt},
    {"v</N>", "N", std::nullopt},
    {"<N", "N", std::nullopt},
    {"<N  ", "N", std::nullopt},
    // Unfinished tags before the one that opens the field.
    {"<N<N  <N x<N>v</N>", "N", "v"},
    {"<N>", "N", std::nullopt},
    {"<N></N>", "N", ""},
    // The first opening tag that is one, behind those that are not.
    {"<NA>a</NA><N b>c<N>d</N>", "N", "d"},
    {"<UserNameA>41</UserNameA><UserName>4100</UserName>", "UserName", "4100"},
    // The first closing tag in the whole text ends the value.
    {"<N>a</N><N>b</N>", "N", "a"},
    {"<N>a</NA></N>", "N", "a</NA>"},
    // A closing tag that stands before the opening one leaves no value.
    {"</N><N>a", "N", std::nullopt},
    {"x</N>y<N>z</N>", "N", std::nullopt},
    // A value may run across lines and hold '<' of other elements.
    {"<A><B>1</B>\r\n</A>", "A", "<B>1</B>\r\n"},
};

TEST(FieldFinderTest, FindsTheFirstElementByTheLookupRules) {
  for (const LookupCase& c : kLookups) {
    const std::optional<std::string_view> found = FindField(c.text, c.tag);
    if (c.value) {
      ASSERT_TRUE(found.has_value()) << c.text;
      EXPECT_EQ(std::string(*found), *c.value) << c.text;
    } else {
      EXPECT_FALSE(found.has_value()) << c.text << " gave " << std::string(found.value_or(""));
    }
  }
}

TEST(FieldFinderTest, AValueIsAViewIntoTheText) {
  const std::string text = "<A>1</A>\r\n<B>22</B>\r\n";
  const std::optional<std::string_view> found = FindField(text, "B");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->data(), text.data() + 13);
  EXPECT_EQ(found->size(), 2u);
}

TEST(ElementWriterTest, WritesWholePiecesUpToTheCapacity) {
  std::string text(kTextCapacity - 12, 'x');
  ElementWriter writer(text, "T");  // "<T>" leaves room for 9 more bytes
  EXPECT_TRUE(writer.Put("abcd"));
  EXPECT_FALSE(writer.Put("12345678"));  // would pass the capacity: not written
  EXPECT_FALSE(writer.Put("1"));         // nothing more once a piece failed
  EXPECT_FALSE(writer.Close());
  EXPECT_EQ(text.size(), kTextCapacity - 5);
  EXPECT_EQ(text.substr(text.size() - 7), "<T>abcd");

  std::string exact(kTextCapacity - 9, 'x');
  ElementWriter fits(exact, "T");
  EXPECT_TRUE(fits.Close());  // "<T></T>\r\n" is 9 bytes: the text is full
  EXPECT_EQ(exact.size(), kTextCapacity);
  std::string over(kTextCapacity - 8, 'x');
  ElementWriter one_too_many(over, "T");
  EXPECT_FALSE(one_too_many.Close());
  EXPECT_EQ(over.size(), kTextCapacity - 5);
}

}  // namespace
}  // namespace tolva::xml

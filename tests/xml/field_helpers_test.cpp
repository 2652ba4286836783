// The Parse and Add exports as a host calls them: the worked values, the
// text they leave, and how a field that cannot be delivered reaches the host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bstr.h"
#include "xml/tagged_text.h"
#include "xml/xml_fixture.h"

namespace tolva::testing_xml {
namespace {

using xml::kTextCapacity;

TEST(FieldWritersTest, AppendOneElementWithCrLf) {
  BstrVariable text;
  // The first call starts from a variable that holds no text yet, so a host need not allocate one
  // beforehand.
  EXPECT_EQ(_XML_AddInt(text.get(), BstrVariable("Count").value(), 42), 1);
  EXPECT_EQ(text.Ascii(), "<Count>42</Count>\r\n");
  // Writers append and never look for an element of the same name. Both Count elements stay in the
  // text, and the reader further down returns 42, not -7.
  EXPECT_EQ(_XML_AddInt(text.get(), BstrVariable("Count").value(), -7), 1);
  EXPECT_EQ(text.Ascii(), "<Count>42</Count>\r\n<Count>-7</Count>\r\n");
  EXPECT_EQ(_XML_ParseInt(text.get(), BstrVariable("Count").value()), 42);  // the first wins
}

TEST(FieldWritersTest, EncodeEachKindOfValue) {
  const uint8_t bytes[] = {0x0A, 0xFF};
  // _XML_AddBinaryUnicode takes the address of the string variable, while _XML_AddString takes the
  // string itself. That is why the cases below pass ab.get() to one and value() to the other.
  BstrVariable ab(u"AB");
  struct Case {
    const char* expected;
    std::function<int32_t(BSTR*, BSTR)> add;
  };
  // Only the angle brackets are escaped; a bare & goes out as it is. Binary text is written low
  // byte first, so A (0x0041) becomes 4100. Null values give an empty element and still count as
  // success, and any nonzero boolean is written as 1.
  const Case cases[] = {
      {"<T>a&lt;b&gt;&c</T>\r\n",
       [](BSTR* x, BSTR t) { return _XML_AddString(x, t, BstrVariable("a<b>&c").value()); }},
      {"<T></T>\r\n", [](BSTR* x, BSTR t) { return _XML_AddString(x, t, nullptr); }},
      {"<T>0AFF</T>\r\n",
       [&](BSTR* x, BSTR t) { return _XML_AddBinaryByte(x, t, (void*)bytes, 2); }},
      {"<T></T>\r\n", [](BSTR* x, BSTR t) { return _XML_AddBinaryByte(x, t, nullptr, 0); }},
      {"<T>41004200</T>\r\n",
       [&](BSTR* x, BSTR t) { return _XML_AddBinaryUnicode(x, t, ab.get()); }},
      {"<T></T>\r\n", [](BSTR* x, BSTR t) { return _XML_AddBinaryUnicode(x, t, nullptr); }},
      {"<T>1</T>\r\n", [](BSTR* x, BSTR t) { return _XML_AddBoolean(x, t, -5); }},
      {"<T>0</T>\r\n", [](BSTR* x, BSTR t) { return _XML_AddBoolean(x, t, 0); }},
      {"<T>-2147483648</T>\r\n", [](BSTR* x, BSTR t) { return _XML_AddInt(x, t, INT32_MIN); }},
  };
  for (const Case& c : cases) {
    // A new text for each case, so the comparison covers everything the writer produced and not
    // just its end.
    BstrVariable xml;
    BstrVariable name("T");
    EXPECT_EQ(c.add(xml.get(), name.value()), 1) << c.expected;
    EXPECT_EQ(xml.Ascii(), c.expected);
  }
}

TEST(FieldWritersTest, AppendTheSameElementToPlainAsciiAndToOtherText) {
  // Plain ASCII takes a path of its own; the element it gets, and what is
  // kept of a text with a NUL in it, are those any other text gets.
  const std::u16string value = u"x\u00e9\u4e2d<";
  // The length 5 is needed: built from the literal alone, the string would end at its leading NUL
  // and be empty, and both rounds would test the same thing.
  for (const std::u16string& tail : {std::u16string(), std::u16string(u"\0rest", 5)}) {
    BstrVariable ascii(u"<A>1</A>" + tail);
    BstrVariable other(u"<A>\u00e9</A>" + tail);
    ASSERT_EQ(_XML_AddString(ascii.get(), BstrVariable("B").value(), BstrVariable(value).value()),
              1);
    ASSERT_EQ(_XML_AddString(other.get(), BstrVariable("B").value(), BstrVariable(value).value()),
              1);
    const std::u16string ascii_text = ascii.Text();
    const std::u16string other_text = other.Text();
    // "<A>1</A>" is eight units long, so whatever was appended starts at index 8. In the other
    // text the start is found by searching for the closing tag.
    ASSERT_EQ(ascii_text.substr(0, 8), u"<A>1</A>");
    EXPECT_EQ(ascii_text.substr(8), other_text.substr(other_text.find(u"</A>") + 4));
    // The old text ends at its NUL. The NUL and "rest" are dropped, and the new element follows
    // directly after </A>, which the next check confirms.
    EXPECT_EQ(ascii_text.find(u'\0'), std::u16string::npos);
    EXPECT_EQ(ascii_text.substr(8, 3), u"<B>");
  }
}

TEST(FieldWritersTest, LeaveTheOldStringToTheCaller) {
  BstrVariable text("<A>1</A>\r\n");
  // The writer puts a new string in the variable and does not free the old one, so a host that
  // keeps no copy of this pointer loses its only way to free it.
  const BSTR before = text.value();
  ASSERT_EQ(_XML_AddInt(text.get(), BstrVariable("B").value(), 2), 1);
  // The old string is still allocated, so the new one cannot have been given the same address and
  // the pointers must differ.
  EXPECT_NE(text.value(), before);
  EXPECT_EQ(platform::BstrView(before), u"<A>1</A>\r\n");  // still readable: not freed
}

TEST(FieldWritersTest, RefuseWhatTheyCannotWorkWith) {
  EXPECT_EQ(_XML_AddInt(nullptr, BstrVariable("T").value(), 1), 0);
  BstrVariable text("<A>1</A>");
  const BSTR before = text.value();
  uint8_t byte = 1;
  // Null bytes are refused only because the length is 4; null with length 0 is accepted above and
  // gives an empty element. A negative length is refused even with a valid buffer.
  EXPECT_EQ(_XML_AddBinaryByte(text.get(), BstrVariable("T").value(), nullptr, 4), 0);
  EXPECT_EQ(_XML_AddBinaryByte(text.get(), BstrVariable("T").value(), &byte, -1), 0);
  // Comparing pointers and not contents also catches a writer that stores an equal copy. Bad
  // arguments leave the variable alone, unlike running out of room, which returns 0 but still
  // stores a text.
  EXPECT_EQ(text.value(), before);  // nothing stored
}

TEST(FieldWritersTest, StopAtTheCapacityAndStillStoreTheText) {
  // One byte short of the capacity: the opening tag no longer fits.
  BstrVariable full(std::string(kTextCapacity - 1, 'x'));
  // "<T>" needs three bytes and one is left. Pieces are written whole or not at all, so the length
  // does not change.
  EXPECT_EQ(_XML_AddInt(full.get(), BstrVariable("T").value(), 1), 0);
  EXPECT_EQ(full.Text().size(), kTextCapacity - 1);

  // Room for the opening tag and two of the three bytes.
  BstrVariable partial(std::string(kTextCapacity - 3 - 4, 'x'));
  const uint8_t bytes[] = {1, 2, 3};
  // The filler leaves seven bytes: three for "<T>" and four for the digits of 01 and 02. The third
  // byte and the closing tag find no room, so a result of 0 can leave an element that is never
  // closed.
  EXPECT_EQ(_XML_AddBinaryByte(partial.get(), BstrVariable("T").value(), (void*)bytes, 3), 0);
  EXPECT_EQ(partial.Text().size(), kTextCapacity);
  EXPECT_EQ(partial.Ascii().substr(kTextCapacity - 7), "<T>0102");

  // A text already past the capacity comes back whole.
  BstrVariable over(std::string(kTextCapacity + 10, 'y'));
  // The capacity limits what is appended, not what is kept: the ten bytes beyond it survive.
  EXPECT_EQ(_XML_AddInt(over.get(), BstrVariable("T").value(), 1), 0);
  EXPECT_EQ(over.Ascii(), std::string(kTextCapacity + 10, 'y'));

  // A large binary value is read only as far as it fits.
  std::vector<uint8_t> large(kTextCapacity, 0xAB);
  BstrVariable empty;
  // Encoding takes two digits a byte, so this value needs twice the capacity. Three bytes of tag
  // plus an even number of digits is an odd length, so the expected capacity minus one holds only
  // while kTextCapacity is even.
  EXPECT_EQ(_XML_AddBinaryByte(empty.get(), BstrVariable("T").value(), large.data(),
                               static_cast<int32_t>(large.size())),
            0);
  EXPECT_EQ(empty.Text().size(), kTextCapacity - 1);  // 3 + an even number of digits
}

TEST(FieldReadersTest, DecodeTheWorkedValues) {
  BstrVariable text(
      "<Count>42</Count>\r\n<S>a&lt;b&gt;&c&amp;</S>\r\n<Height  >9</Height >\r\n"
      "<B1>true</B1><B2>2</B2><B3>0</B3><Bin>0aff</Bin><Wide>41004200</Wide>"
      "<UserNameA>414243</UserNameA><UserName>5800</UserName>");
  EXPECT_EQ(_XML_ParseInt(text.get(), BstrVariable("Count").value()), 42);
  EXPECT_EQ(_XML_ParseInt(text.get(), BstrVariable("Height").value()), 9);
  // The word "true" holds no number and reads as 0, while 2 comes back as 1. Hosts get 0 or 1, not
  // the number in the text.
  EXPECT_EQ(_XML_ParseBoolean(text.get(), BstrVariable("B1").value()), 0);
  EXPECT_EQ(_XML_ParseBoolean(text.get(), BstrVariable("B2").value()), 1);
  EXPECT_EQ(_XML_ParseBoolean(text.get(), BstrVariable("B3").value()), 0);

  BstrVariable value;
  EXPECT_EQ(_XML_ParseString(text.get(), BstrVariable("S").value(), value.get()), 1);
  // Only &lt; and &gt; are decoded. &amp; stays as written, which matches the writer: it never
  // escapes an ampersand.
  EXPECT_EQ(value.Ascii(), "a<b>&c&amp;");

  uint8_t bytes[3] = {0x11, 0x22, 0x33};
  // The length is an upper limit, not a demand: three bytes are allowed, two are encoded, and the
  // read still succeeds.
  EXPECT_EQ(_XML_ParseBinaryByte(text.get(), BstrVariable("Bin").value(), bytes, 3), 1);
  EXPECT_EQ(bytes[0], 0x0A);
  EXPECT_EQ(bytes[1], 0xFF);
  EXPECT_EQ(bytes[2], 0x33);  // beyond what was encoded: unchanged
  uint8_t one[2] = {0, 0x55};
  // The other way round: the field holds two bytes and one is asked for. The 0x55 behind it shows
  // that nothing is written past the length.
  EXPECT_EQ(_XML_ParseBinaryByte(text.get(), BstrVariable("Bin").value(), one, 1), 1);
  EXPECT_EQ(one[0], 0x0A);
  EXPECT_EQ(one[1], 0x55);

  BstrVariable wide;
  EXPECT_EQ(_XML_ParseBinaryUnicode(text.get(), BstrVariable("Wide").value(), wide.get(), 100), 1);
  EXPECT_EQ(wide.Text(), u"AB");
  BstrVariable cut;
  // The limit counts bytes, not characters. Three bytes are 41 00 42, and the missing high half of
  // the last unit reads as zero, so B is still whole.
  EXPECT_EQ(_XML_ParseBinaryUnicode(text.get(), BstrVariable("Wide").value(), cut.get(), 3), 1);
  EXPECT_EQ(cut.Text(), u"AB");  // the third byte is B's low half
  BstrVariable narrow;
  // Here each byte becomes a character of its own: 41 42 gives AB, and the limit of 2 cuts off 43.
  EXPECT_EQ(_XML_ParseMultiUnicode(text.get(), BstrVariable("UserNameA").value(), narrow.get(), 2),
            1);
  EXPECT_EQ(narrow.Text(), u"AB");
  BstrVariable behind;
  // UserNameA stands earlier in the text and begins with the same letters, but it must not match.
  // The field found is 5800, which is X, and a limit far above its two bytes does no harm.
  EXPECT_EQ(_XML_ParseBinaryUnicode(text.get(), BstrVariable("UserName").value(), behind.get(), 48),
            1);
  EXPECT_EQ(behind.Text(), u"X");
}

TEST(FieldReadersTest, ReadBackWhatTheWritersWrote) {
  BstrVariable text;
  BstrVariable message(u"x<y>&z \u00e9");
  ASSERT_EQ(_XML_AddString(text.get(), BstrVariable("S").value(), message.value()), 1);
  BstrVariable name(u"\u00c5sa \u4e2d");
  ASSERT_EQ(_XML_AddBinaryUnicode(text.get(), BstrVariable("U").value(), name.get()), 1);
  BstrVariable back;
  ASSERT_EQ(_XML_ParseString(text.get(), BstrVariable("S").value(), back.get()), 1);
  EXPECT_EQ(back.Text(), u"x<y>&z \u00e9");
  BstrVariable units;
  // The name is five units, so ten bytes is exactly enough; a smaller limit would cut the last
  // character.
  ASSERT_EQ(_XML_ParseBinaryUnicode(text.get(), BstrVariable("U").value(), units.get(), 10), 1);
  EXPECT_EQ(units.Text(), u"\u00c5sa \u4e2d");
}

TEST(FieldReadersTest, IntegersCountTheirFirstNineteenBytes) {
  struct Case {
    const char* value;
    int32_t expected;
  };
  // Blanks may stand before the sign but not between it and the digits, so "- 5" is 0. Values out
  // of range stop at the nearest 32-bit limit and do not wrap around. The cut at nineteen bytes
  // counts leading zeros too, which is why the last case loses its 3 and gives 12.
  const Case cases[] = {
      {" \t\r\n+17x", 17},
      {"-0", 0},
      {"abc", 0},
      {"", 0},
      {"- 5", 0},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"99999999999", INT32_MAX},
      {"-99999999999", INT32_MIN},
      {"9999999999999999999", INT32_MAX},  // nineteen digits: beyond 64 signed bits
      {"-9999999999999999999", INT32_MIN},
      {"99999999999999999999", INT32_MAX},
      {"0000000000000000012", 12},   // nineteen bytes: all count
      {"00000000000000000123", 12},  // the twentieth byte does not
  };
  for (const Case& c : cases) {
    BstrVariable text("<N>" + std::string(c.value) + "</N>");
    EXPECT_EQ(_XML_ParseInt(text.get(), BstrVariable("N").value()), c.expected) << c.value;
  }
}

TEST(FieldReadersTest, StringsStopAfterSixteenKilobytes) {
  BstrVariable text("<S>" + std::string(20000, '&') + "</S>");
  BstrVariable value;
  ASSERT_EQ(_XML_ParseString(text.get(), BstrVariable("S").value(), value.get()), 1);
  // A bare & that starts no entity counts as one character, so 20000 of them are cut to 16384.
  EXPECT_EQ(value.Text().size(), 16384u);
  BstrVariable entities("<S>" + std::string(16383, 'a') + "&lt;&gt;</S>");
  ASSERT_EQ(_XML_ParseString(entities.get(), BstrVariable("S").value(), value.get()), 1);
  // The limit counts decoded characters, not source bytes. After 16383 letters, &lt; supplies the
  // last one although its source runs past 16384 bytes, and &gt; is dropped.
  EXPECT_EQ(value.Text().back(), u'<');
}

TEST(FieldReadersTest, NullArgumentsReturnZeroWithoutAFailure) {
  BstrVariable text("<N>1</N>");
  BstrVariable tag("N");
  uint8_t byte = 0;
  // Where a text is passed, it does hold N, so the null pointer is the only thing wrong with the
  // call.
  const std::function<int32_t()> calls[] = {
      [&] { return _XML_ParseInt(nullptr, tag.value()); },
      [&] { return _XML_ParseBoolean(nullptr, tag.value()); },
      [&] { return _XML_ParseString(text.get(), tag.value(), nullptr); },
      [&] { return _XML_ParseBinaryByte(text.get(), tag.value(), nullptr, 1); },
      [&] { return _XML_ParseBinaryByte(nullptr, tag.value(), &byte, 1); },
      [&] { return _XML_ParseBinaryUnicode(text.get(), tag.value(), nullptr, 2); },
      [&] { return _XML_ParseMultiUnicode(text.get(), tag.value(), nullptr, 2); },
  };
  for (const auto& call : calls) {
    const Outcome outcome = Call(call);
    EXPECT_EQ(outcome.result, 0);
    // The status tells this 0 apart from the 0 that a missing field gives on Linux.
    EXPECT_EQ(outcome.status, 0u);
  }
}

// Every reader, on a text where its field cannot be delivered.
TEST(FieldReadersTest, AFieldThatCannotBeDeliveredReachesTheHostAsTheStatus) {
  struct Case {
    const char* text;
    const char* why;
  };
  const Case missing[] = {
      {"", "empty text"},
      {"<M>1</M>", "no such element"},
      {"<N>1", "no closing tag"},
      {"</N><N>1", "closing before opening"},
  };
  for (const Case& c : missing) {
    BstrVariable text(c.text);
    BstrVariable tag("N");
    uint8_t bytes[4] = {};
    BstrVariable out;
    // The readers refer to the variables of this round, so the list is built again for each text.
    const std::function<int32_t()> readers[] = {
        [&] { return _XML_ParseInt(text.get(), tag.value()); },
        [&] { return _XML_ParseBoolean(text.get(), tag.value()); },
        [&] { return _XML_ParseString(text.get(), tag.value(), out.get()); },
        [&] { return _XML_ParseBinaryByte(text.get(), tag.value(), bytes, 4); },
        [&] { return _XML_ParseBinaryUnicode(text.get(), tag.value(), out.get(), 4); },
        [&] { return _XML_ParseMultiUnicode(text.get(), tag.value(), out.get(), 4); },
    };
    for (const auto& reader : readers) {
      const Outcome outcome = Call(reader);
      EXPECT_EQ(outcome.status, TOLVA_XML_FIELD_FAILURE) << c.why;
#ifdef _WIN32
      EXPECT_EQ(outcome.result, -1) << c.why;  // it never returned
#else
      EXPECT_EQ(outcome.result, 0) << c.why;
#endif
    }
    // Three of the readers share this output. It is still null after all of them, so none stores a
    // string when its field is missing.
    EXPECT_TRUE(out.IsNull());
  }

  // Binary that is not an even number of hexadecimal digits.
  const char* malformed[] = {"<N>0AF</N>", "<N>0G</N>", "<N>41 0</N>"};
  // In turn: an odd number of digits, a letter that is no digit, and a blank that makes the length
  // even but is no digit either. The limit of four bytes is wide enough for the reader to reach
  // the fault in each.
  for (const char* source : malformed) {
    BstrVariable text(source);
    BstrVariable tag("N");
    uint8_t bytes[4] = {0x99, 0x99, 0x99, 0x99};
    BstrVariable out;
    EXPECT_EQ(Call([&] { return _XML_ParseBinaryByte(text.get(), tag.value(), bytes, 4); }).status,
              TOLVA_XML_FIELD_FAILURE)
        << source;
    EXPECT_EQ(
        Call([&] { return _XML_ParseBinaryUnicode(text.get(), tag.value(), out.get(), 4); }).status,
        TOLVA_XML_FIELD_FAILURE)
        << source;
    EXPECT_EQ(
        Call([&] { return _XML_ParseMultiUnicode(text.get(), tag.value(), out.get(), 4); }).status,
        TOLVA_XML_FIELD_FAILURE)
        << source;
  }
  // Bytes decoded before the bad digit stay in the buffer.
  BstrVariable text("<N>0A0BZZ0C</N>");
  // The 0x99 filler shows which bytes the reader wrote.
  uint8_t bytes[4] = {0x99, 0x99, 0x99, 0x99};
  EXPECT_EQ(Call([&] {
              return _XML_ParseBinaryByte(text.get(), BstrVariable("N").value(), bytes, 4);
            }).status,
            TOLVA_XML_FIELD_FAILURE);
  // 0A and 0B are stored before ZZ stops the read, so a host must not take the buffer as unchanged
  // after a failure. The third byte, where decoding stopped, is left unchecked.
  EXPECT_EQ(bytes[0], 0x0A);
  EXPECT_EQ(bytes[1], 0x0B);
  EXPECT_EQ(bytes[3], 0x99);

  // Digits beyond the length asked for are not looked at, and the next
  // successful read clears the status.
  EXPECT_EQ(Call([&] {
              // The same text now succeeds: a length of 2 ends the read just before ZZ.
              return _XML_ParseBinaryByte(text.get(), BstrVariable("N").value(), bytes, 2);
            }).status,
            0u);
}

#ifndef _WIN32
// For C++ hosts on Linux, a setting turns the status into an exception.
TEST(FieldReadersTest, OnLinuxTheSettingMakesReadersThrow) {
  ASSERT_EQ(setenv("TOLVA_XML_FIELD_FAILURE", "throw", 1), 0);
  BstrVariable text("<A>1</A>");
  // Starts at 0 so that a reader that does not throw fails the check after the catch block.
  uint32_t thrown = 0;
  try {
    _XML_ParseInt(text.get(), BstrVariable("B").value());
  } catch (const tolva::XmlFieldError& error) {
    thrown = error.status();
  }
  EXPECT_EQ(thrown, TOLVA_XML_FIELD_FAILURE);
  EXPECT_EQ(_XML_ParseInt(text.get(), BstrVariable("A").value()), 1);  // no throw when found
  // Left set, this would make readers in later tests of the same process throw where they expect a
  // status. The checks after the call use EXPECT and not ASSERT, so a mismatch still reaches this
  // line.
  unsetenv("TOLVA_XML_FIELD_FAILURE");
}
#endif

}  // namespace
}  // namespace tolva::testing_xml

// After _DotNET the binary helpers take the address of a pointer to the
// bytes, as .NET marshals an array.
#include <gtest/gtest.h>

#include "xml/xml_fixture.h"

namespace tolva::testing_xml {
namespace {

TEST(XmlDotNetTest, BinaryHelpersDereferenceTheirBufferOnce) {
  _DotNET();
  const uint8_t bytes[] = {0x12, 0xEF};
  const uint8_t* pointer = bytes;
  BstrVariable xml;
  ASSERT_EQ(_XML_AddBinaryByte(xml.get(), BstrVariable("B").value(), &pointer, 2), 1);
  EXPECT_EQ(xml.Ascii(), "<B>12EF</B>\r\n");

  uint8_t out[2] = {};
  uint8_t* out_pointer = out;
  ASSERT_EQ(_XML_ParseBinaryByte(xml.get(), BstrVariable("B").value(), &out_pointer, 2), 1);
  EXPECT_EQ(out[0], 0x12);
  EXPECT_EQ(out[1], 0xEF);

  // A null pointer behind the address is refused like a null buffer.
  uint8_t* null_pointer = nullptr;
  EXPECT_EQ(Call([&] {
              return _XML_ParseBinaryByte(xml.get(), BstrVariable("B").value(), &null_pointer, 2);
            }).result,
            0);
  const BSTR before = xml.value();
  EXPECT_EQ(_XML_AddBinaryByte(xml.get(), BstrVariable("B").value(), &null_pointer, 2), 0);
  EXPECT_EQ(xml.value(), before);
}

}  // namespace
}  // namespace tolva::testing_xml

// The Linux VARIANT services: what VariantClear frees, what it leaves alone and
// what it refuses. Freed memory is checked by the sanitizer build (leaks,
// double or foreign frees).
#include <gtest/gtest.h>
#include <tolva_com.h>

#include <cstring>

namespace {

VARIANT Filled(VARTYPE vt) {
  VARIANT value;
  std::memset(&value, 0xAB, sizeof value);
  value.vt = vt;
  return value;
}

TEST(PlatformVariant, InitEmptiesAllOfIt) {
  VARIANT value = Filled(VT_I4);
  VariantInit(&value);
  const VARIANT zero{};
  EXPECT_EQ(std::memcmp(&value, &zero, sizeof value), 0);
  EXPECT_EQ(value.vt, VT_EMPTY);
}

TEST(PlatformVariant, ClearOfValuesThatOwnNothing) {
  for (const VARTYPE vt : {VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_BOOL, VT_UI1}) {
    SCOPED_TRACE(vt);
    VARIANT value = Filled(vt);
    EXPECT_EQ(VariantClear(&value), S_OK);
    EXPECT_EQ(value.vt, VT_EMPTY);
  }
}

TEST(PlatformVariant, ClearFreesItsString) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(u"owned");
  EXPECT_EQ(VariantClear(&value), S_OK);
  EXPECT_EQ(value.vt, VT_EMPTY);
  EXPECT_EQ(value.bstrVal, nullptr);
}

TEST(PlatformVariant, ClearDestroysItsArrayAndWhatTheArrayOwns) {
  VARIANT ints;
  VariantInit(&ints);
  ints.vt = VT_ARRAY | VT_I4;
  ints.parray = SafeArrayCreateVector(VT_I4, 0, 4);
  EXPECT_EQ(VariantClear(&ints), S_OK);
  EXPECT_EQ(ints.vt, VT_EMPTY);

  VARIANT strings;
  VariantInit(&strings);
  strings.vt = VT_ARRAY | VT_BSTR;
  strings.parray = SafeArrayCreateVector(VT_BSTR, 1, 2);
  static_cast<BSTR*>(strings.parray->pvData)[1] = SysAllocString(u"element");
  EXPECT_EQ(VariantClear(&strings), S_OK);

  // An array of VARIANTs, one holding an array of strings: freed all the way down.
  VARIANT nested;
  VariantInit(&nested);
  nested.vt = VT_ARRAY | VT_VARIANT;
  nested.parray = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  VARIANT& inner = static_cast<VARIANT*>(nested.parray->pvData)[0];
  inner.vt = VT_ARRAY | VT_BSTR;
  inner.parray = SafeArrayCreateVector(VT_BSTR, 0, 1);
  static_cast<BSTR*>(inner.parray->pvData)[0] = SysAllocString(u"deep");
  EXPECT_EQ(VariantClear(&nested), S_OK);
}

TEST(PlatformVariant, ClearLeavesAReferencedValueAlone) {
  int32_t host_value = 42;
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BYREF | VT_I4;
  value.plVal = &host_value;
  EXPECT_EQ(VariantClear(&value), S_OK);
  EXPECT_EQ(value.vt, VT_EMPTY);
  EXPECT_EQ(host_value, 42);
}

TEST(PlatformVariant, ClearRefusesALockedArrayAndKeepsIt) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_ARRAY | VT_I4;
  value.parray = SafeArrayCreateVector(VT_I4, 0, 1);
  ASSERT_EQ(SafeArrayLock(value.parray), S_OK);
  EXPECT_EQ(VariantClear(&value), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(value.vt, VT_ARRAY | VT_I4);
  ASSERT_EQ(SafeArrayUnlock(value.parray), S_OK);
  EXPECT_EQ(VariantClear(&value), S_OK);
}

TEST(PlatformVariant, ClearRefusesUnknownTypesUntouched) {
  const VARTYPE unknown[] = {
      0x0FFF,               // no such type
      VT_VARIANT,           // only by reference or as an array element
      VT_ARRAY | VT_EMPTY,  // no array of nothing
      VT_BYREF | VT_EMPTY,  // no reference to nothing
      0x8000 | VT_I4,       // a flag we do not know
      VT_ARRAY | VT_BYREF | 0x0FFF,
  };
  for (const VARTYPE vt : unknown) {
    SCOPED_TRACE(vt);
    VARIANT value = Filled(vt);
    const VARIANT before = value;
    EXPECT_EQ(VariantClear(&value), DISP_E_BADVARTYPE);
    EXPECT_EQ(std::memcmp(&value, &before, sizeof value), 0);
  }
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

}  // namespace

// The Linux SAFEARRAY services: descriptor layout, bounds, re-dimensioning,
// locks and destruction. Freed memory is checked by the sanitizer build.
#include <gtest/gtest.h>
#include <tolva_com.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// Exercises the exported array functions and, where the layout matters to a host, reads the
// descriptor's raw bytes at fixed offsets. Tests create an array, reach its cells through pvData,
// in some cases re-dimension it, and destroy it. Strings placed in cells belong to the array,
// which frees them when their cells are dropped or the array is destroyed. A lock count above zero
// blocks both of those operations. A descriptor lacking the element-type header can be read and
// locked, but not re-dimensioned or destroyed.
constexpr HRESULT kUnexpected = static_cast<HRESULT>(0x8000FFFF);

// Copies the bytes out with memcpy, which sidesteps alignment and aliasing rules. The offset may
// be negative, as for the element type kept 4 bytes before the descriptor.
template <typename T>
T ReadAt(const void* base, ptrdiff_t offset) {
  T value;
  std::memcpy(&value, static_cast<const char*>(base) + offset, sizeof value);
  return value;
}

// Reads pvData afresh on each call, so the tests hold no cell pointer across a re-dimensioning,
// which may replace the data block.
int32_t* Ints(SAFEARRAY* array) { return static_cast<int32_t*>(array->pvData); }
BSTR* Strings(SAFEARRAY* array) { return static_cast<BSTR*>(array->pvData); }

TEST(PlatformSafeArray, VectorDescriptorLayoutForEachElementType) {
  struct Case {
    VARTYPE vt;
    uint32_t element_size;
  };
  // The sizes are those of a 64-bit process: a BSTR cell is an 8-byte pointer and a VARIANT takes
  // 24 bytes.
  const Case cases[] = {{VT_I4, 4},   {VT_UI1, 1},      {VT_I2, 2},
                        {VT_BSTR, 8}, {VT_VARIANT, 24}, {VT_BOOL, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vt);
    // Five elements from -2 end at -2 + 5 - 1 = 2, the upper bound expected below.
    SAFEARRAY* array = SafeArrayCreateVector(c.vt, -2, 5);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(ReadAt<uint16_t>(array, 0), 1);  // cDims
    EXPECT_EQ(ReadAt<uint32_t>(array, 4), c.element_size);
    EXPECT_EQ(ReadAt<uint32_t>(array, 8), 0u);  // cLocks
    // The lock count ends at byte 12, and the 8-byte pointer is aligned up to 16.
    EXPECT_EQ(ReadAt<void*>(array, 16), array->pvData);
    EXPECT_EQ(ReadAt<uint32_t>(array, 24), 5u);  // cElements
    EXPECT_EQ(ReadAt<int32_t>(array, 28), -2);   // lLbound
    EXPECT_EQ(ReadAt<uint32_t>(array, -4), c.vt) << "element type just before the descriptor";

    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(array), c.element_size);
    VARTYPE vt = 0;
    EXPECT_EQ(SafeArrayGetVartype(array, &vt), S_OK);
    EXPECT_EQ(vt, c.vt);
    int32_t lower = 0;
    int32_t upper = 0;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    EXPECT_EQ(lower, -2);
    EXPECT_EQ(upper, 2);
    // The view has an explicit length, so it spans the zero bytes; finding nothing other than NUL
    // means that all the cells are zero.
    const std::string_view data(static_cast<const char*>(array->pvData), 5 * c.element_size);
    EXPECT_EQ(data.find_first_not_of('\0'), std::string_view::npos) << "elements start zeroed";
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
  }
}

TEST(PlatformSafeArray, CreateTakesAnyNumberOfDimensions) {
  // A bound is written as element count, then lower bound: 3 elements from 7 end at 9.
  SAFEARRAYBOUND bound{3, 7};
  SAFEARRAY* array = SafeArrayCreate(VT_I4, 1, &bound);
  ASSERT_NE(array, nullptr);
  int32_t upper = 0;
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  EXPECT_EQ(upper, 9);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);

  // Given first dimension first; stored last dimension first, as on Windows.
  SAFEARRAYBOUND two[2] = {{3, 0}, {2, 1}};
  array = SafeArrayCreate(VT_BSTR, 2, two);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(SafeArrayGetDim(array), 2u);
  // The raw bounds are reversed, with {2, 1} at offset 24 and {3, 0} at 32, but the query
  // functions still number dimensions in the order given: dimension 1 is the one starting at 0.
  EXPECT_EQ(ReadAt<uint32_t>(array, 24), 2u);
  EXPECT_EQ(ReadAt<int32_t>(array, 28), 1);
  EXPECT_EQ(ReadAt<uint32_t>(array, 32), 3u);
  int32_t lower = -1;
  EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(SafeArrayGetUBound(array, 2, &upper), S_OK);
  EXPECT_EQ(upper, 2);
  EXPECT_EQ(SafeArrayGetUBound(array, 3, &upper), DISP_E_BADINDEX);
  // Fills all 3 x 2 cells, which lie in one contiguous block.
  for (int i = 0; i < 6; ++i) Strings(array)[i] = SysAllocString(u"cell");

  // Re-dimensioning changes the last dimension; the others' cells keep their places.
  SAFEARRAYBOUND grown{4, 1};
  ASSERT_EQ(SafeArrayRedim(array, &grown), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array, 2, &upper), S_OK);
  EXPECT_EQ(upper, 4);
  // The last dimension varies slowest, so growing it from 2 to 4 appends cells: 0 to 5 stay where
  // they were, and 6 to 11 are new and null.
  EXPECT_EQ(std::u16string_view(Strings(array)[5]), u"cell");
  EXPECT_EQ(Strings(array)[6], nullptr);
  SAFEARRAYBOUND shrunk{1, 1};
  ASSERT_EQ(SafeArrayRedim(array, &shrunk), S_OK);  // frees cells 3..5
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);         // frees cells 0..2

  // A VARIANT holding one is cleared like any other.
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_ARRAY | VT_I4;
  value.parray = SafeArrayCreate(VT_I4, 2, two);
  // Clearing the VARIANT destroys the array it holds, so no SafeArrayDestroy call follows.
  EXPECT_EQ(VariantClear(&value), S_OK);

  // 65536 x 65536 is one more than a 32-bit count can hold and would wrap to 0.
  SAFEARRAYBOUND huge[2] = {{65536, 0}, {65536, 0}};
  EXPECT_EQ(SafeArrayCreate(VT_I4, 2, huge), nullptr);  // 2^32 elements
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 1, nullptr), nullptr);
}

TEST(PlatformSafeArray, CreateRefusesUnknownTypesAndUnrepresentableBounds) {
  EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
  EXPECT_EQ(SafeArrayCreateVector(0x0FFF, 0, 1), nullptr);
  // The upper bound must fit a signed 32-bit number. Two elements from INT32_MAX would end one
  // above it, and an empty array at INT32_MIN would end one below the minimum.
  EXPECT_EQ(SafeArrayCreateVector(VT_UI1, INT32_MAX, 2), nullptr);
  EXPECT_EQ(SafeArrayCreateVector(VT_UI1, INT32_MIN, 0), nullptr);

  // A single element at INT32_MAX is still allowed, because its upper bound equals its lower one.
  SAFEARRAY* last = SafeArrayCreateVector(VT_UI1, INT32_MAX, 1);
  ASSERT_NE(last, nullptr);
  int32_t upper = 0;
  EXPECT_EQ(SafeArrayGetUBound(last, 1, &upper), S_OK);
  EXPECT_EQ(upper, INT32_MAX);
  EXPECT_EQ(SafeArrayDestroy(last), S_OK);
}

TEST(PlatformSafeArray, EmptyVectorHasNoData) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 0);
  ASSERT_NE(array, nullptr);
  int32_t upper = 0;
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  // An empty array ends one below its start, here 0 + 0 - 1.
  EXPECT_EQ(upper, -1);
  // Starts as a non-null address, so that a null afterwards proves the call wrote it.
  void* data = &upper;
  EXPECT_EQ(SafeArrayAccessData(array, &data), S_OK);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(PlatformSafeArray, RedimKeepsTheLowerBoundAndContents) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 5, 3);
  ASSERT_NE(array, nullptr);
  SAFEARRAY* const descriptor = array;
  for (int32_t i = 0; i < 3; ++i) Ints(array)[i] = 100 + i;

  SAFEARRAYBOUND grown{6, 5};
  ASSERT_EQ(SafeArrayRedim(array, &grown), S_OK);
  EXPECT_EQ(array, descriptor);
  int32_t lower = 0;
  int32_t upper = 0;
  EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  EXPECT_EQ(lower, 5);
  EXPECT_EQ(upper, 10);
  // The three old values survive and the three added cells are zeroed.
  const int32_t expected_grown[] = {100, 101, 102, 0, 0, 0};
  EXPECT_EQ(std::memcmp(array->pvData, expected_grown, sizeof expected_grown), 0);

  SAFEARRAYBOUND shrunk{2, 5};
  ASSERT_EQ(SafeArrayRedim(array, &shrunk), S_OK);
  EXPECT_EQ(array->rgsabound[0].cElements, 2u);
  EXPECT_EQ(Ints(array)[0], 100);
  EXPECT_EQ(Ints(array)[1], 101);

  // As on Windows, the new bound's lower bound is taken.
  SAFEARRAYBOUND moved{2, -1};
  ASSERT_EQ(SafeArrayRedim(array, &moved), S_OK);
  EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
  EXPECT_EQ(lower, -1);
  // The count is unchanged, so only the numbering moves: the cell holding 101 had index 6 under
  // lower bound 5 and has index 0 under -1.
  EXPECT_EQ(Ints(array)[1], 101);

  SAFEARRAYBOUND empty{0, -1};
  ASSERT_EQ(SafeArrayRedim(array, &empty), S_OK);
  // With no elements left the data block is gone, but the descriptor remains and still has to be
  // destroyed.
  EXPECT_EQ(array->pvData, nullptr);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(PlatformSafeArray, RedimFreesDroppedStringsOnly) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 3);
  ASSERT_NE(array, nullptr);
  Strings(array)[0] = SysAllocString(u"kept");
  Strings(array)[1] = SysAllocString(u"dropped");
  Strings(array)[2] = SysAllocString(u"dropped too");
  SAFEARRAYBOUND shrunk{1, 0};
  ASSERT_EQ(SafeArrayRedim(array, &shrunk), S_OK);
  // The first cell lies inside the new bound, so its string must still be readable; freeing one
  // cell too many would make this a use after free.
  EXPECT_EQ(std::u16string_view(Strings(array)[0]), u"kept");
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);  // frees "kept"
}

TEST(PlatformSafeArray, RedimRefusals) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 2);
  ASSERT_NE(array, nullptr);
  // Two elements from INT32_MAX overflow the upper bound, just as they do at creation.
  SAFEARRAYBOUND overflowing{2, INT32_MAX};
  EXPECT_EQ(SafeArrayRedim(array, &overflowing), E_INVALIDARG);
  EXPECT_EQ(SafeArrayRedim(array, nullptr), E_INVALIDARG);
  SAFEARRAYBOUND bound{4, 0};
  EXPECT_EQ(SafeArrayRedim(nullptr, &bound), E_INVALIDARG);
  // A refused call must leave the array as it was, with both count and lower bound untouched.
  EXPECT_EQ(array->rgsabound[0].cElements, 2u);
  EXPECT_EQ(array->rgsabound[0].lLbound, 0);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(PlatformSafeArray, LockedArraysRefuseRedimAndDestroy) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 2);
  ASSERT_NE(array, nullptr);
  void* data = nullptr;
  ASSERT_EQ(SafeArrayLock(array), S_OK);
  ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
  EXPECT_EQ(data, array->pvData);
  // SafeArrayLock and SafeArrayAccessData raise the same counter, so each needs its own release
  // before the array can be destroyed.
  EXPECT_EQ(array->cLocks, 2u);

  SAFEARRAYBOUND bound{4, 0};
  EXPECT_EQ(SafeArrayRedim(array, &bound), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(array->rgsabound[0].cElements, 2u);

  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED) << "one lock is still held";
  EXPECT_EQ(SafeArrayUnlock(array), S_OK);
  EXPECT_EQ(SafeArrayUnlock(array), kUnexpected) << "no lock left to release";
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(PlatformSafeArray, LockCountStopsAtTheWindowsLimit) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 1);
  ASSERT_NE(array, nullptr);
  // The counter field is 32 bits wide, but locking stops at 65535, the largest 16-bit value.
  for (uint32_t i = 0; i < 65535; ++i) ASSERT_EQ(SafeArrayLock(array), S_OK);
  EXPECT_EQ(SafeArrayLock(array), kUnexpected);
  // Takes the place of 65535 unlock calls; with the count left up, the destroy below would be
  // refused.
  array->cLocks = 0;
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(PlatformSafeArray, DestroyFreesStringElements) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 3);
  ASSERT_NE(array, nullptr);
  Strings(array)[0] = SysAllocString(u"one");
  // Leaving a gap relies on cells starting zeroed: destruction sees a null string there rather
  // than a stray pointer.
  Strings(array)[2] = SysAllocString(u"three");  // [1] stays null
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
  // Destroying null succeeds and does nothing.
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST(PlatformSafeArray, DescriptorsMadeElsewhereAreReadButNotFreed) {
  // A host's own descriptor without the element-type header, on its stack.
  int32_t values[2] = {1, 2};
  // Zero-initialised, so fFeatures carries no flag that would reveal the element type.
  SAFEARRAY host{};
  host.cDims = 1;
  host.cbElements = 4;
  host.pvData = values;
  host.rgsabound[0] = {2, 1};
  // Both descriptor and data are on the stack here, so passing either to free would corrupt the
  // heap.
  EXPECT_EQ(SafeArrayDestroy(&host), E_INVALIDARG);
  SAFEARRAYBOUND bound{4, 0};
  EXPECT_EQ(SafeArrayRedim(&host, &bound), E_INVALIDARG);
  VARTYPE vt = 0;
  EXPECT_EQ(SafeArrayGetVartype(&host, &vt), E_INVALIDARG);
  // With this flag the type can be told from the descriptor itself, without the header in front of
  // it.
  host.fFeatures = 0x0100;  // FADF_BSTR
  EXPECT_EQ(SafeArrayGetVartype(&host, &vt), S_OK);
  EXPECT_EQ(vt, VT_BSTR);

  void* data = nullptr;
  EXPECT_EQ(SafeArrayAccessData(&host, &data), S_OK);
  EXPECT_EQ(data, values);
  EXPECT_EQ(SafeArrayUnaccessData(&host), S_OK);
  int32_t upper = 0;
  EXPECT_EQ(SafeArrayGetUBound(&host, 1, &upper), S_OK);
  // Two elements from 1 end at 1 + 2 - 1 = 2.
  EXPECT_EQ(upper, 2);
}

TEST(PlatformSafeArray, QueryArgumentChecks) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 1);
  ASSERT_NE(array, nullptr);
  int32_t bound = 0;
  // Dimensions are numbered from 1, so a vector rejects both 0 and 2.
  EXPECT_EQ(SafeArrayGetLBound(array, 0, &bound), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(array, 2, &bound), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetLBound(array, 1, nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetUBound(nullptr, 1, &bound), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetVartype(array, nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayAccessData(array, nullptr), E_INVALIDARG);
  void* data = nullptr;
  EXPECT_EQ(SafeArrayAccessData(nullptr, &data), E_INVALIDARG);
  EXPECT_EQ(SafeArrayLock(nullptr), E_INVALIDARG);
  // These two return a plain number rather than an HRESULT, so null can only show as 0.
  EXPECT_EQ(SafeArrayGetDim(nullptr), 0u);
  EXPECT_EQ(SafeArrayGetElemsize(nullptr), 0u);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

}  // namespace

// SAFEARRAYs of any number of dimensions. The descriptor (24 bytes and 8 per
// dimension) follows a hidden 16-byte header whose last 4 bytes hold the
// element type, where Windows keeps it too; the elements live in a block of
// their own so that re-dimensioning leaves the descriptor's address
// unchanged. Bounds are stored last dimension first, as on Windows.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/com_services.h"

static_assert(sizeof(SAFEARRAYBOUND) == 8);
static_assert(sizeof(SAFEARRAY) == 32);
static_assert(offsetof(SAFEARRAY, cDims) == 0);
static_assert(offsetof(SAFEARRAY, fFeatures) == 2);
static_assert(offsetof(SAFEARRAY, cbElements) == 4);
static_assert(offsetof(SAFEARRAY, cLocks) == 8);
static_assert(offsetof(SAFEARRAY, pvData) == 16);
static_assert(offsetof(SAFEARRAY, rgsabound) == 24);

namespace tolva::platform::com {
namespace {

constexpr uint16_t kFeatureHaveVartype = 0x0080;
constexpr uint16_t kFeatureBstr = 0x0100;
constexpr uint16_t kFeatureVariant = 0x0800;
constexpr uint32_t kMaxLocks = 65535;  // the limit Windows enforces
constexpr HRESULT kUnexpected = static_cast<HRESULT>(0x8000FFFF);

struct ArrayBlock {
  uint32_t reserved[3];
  uint32_t vartype;
  SAFEARRAY descriptor;
};
static_assert(offsetof(ArrayBlock, descriptor) == 16);

ArrayBlock* BlockOf(SAFEARRAY* array) {
  return reinterpret_cast<ArrayBlock*>(reinterpret_cast<char*>(array) -
                                       offsetof(ArrayBlock, descriptor));
}

// Only arrays made here carry the hidden header; anything else (a host's own
// descriptor, perhaps on its stack) is refused where the header is needed.
bool IsOurs(const SAFEARRAY* array) {
  return array->cDims >= 1 && (array->fFeatures & kFeatureHaveVartype) != 0;
}

// The elements of all dimensions; false when the product overflows.
bool ElementCount(uint32_t dims, const SAFEARRAYBOUND* bounds, uint32_t* count) {
  uint32_t total = 1;
  for (uint32_t i = 0; i < dims; ++i) {
    if (__builtin_mul_overflow(total, bounds[i].cElements, &total)) return false;
  }
  *count = total;
  return true;
}

uint32_t TotalElements(const SAFEARRAY* array) {
  uint32_t count = 0;
  // A descriptor made here never overflows; one that does holds nothing.
  return ElementCount(array->cDims, array->rgsabound, &count) ? count : 0;
}

VARTYPE VartypeOf(SAFEARRAY* array) { return static_cast<VARTYPE>(BlockOf(array)->vartype); }

// Every index from lower to lower + count - 1 must be a 32-bit bound.
bool BoundsFit(int32_t lower, uint32_t count) {
  const int64_t upper = int64_t{lower} + int64_t{count} - 1;
  return upper <= INT32_MAX && upper >= INT32_MIN;
}

// Zeroed elements: null BSTRs and VT_EMPTY VARIANTs.
bool AllocateElements(uint32_t count, uint32_t element_size, void** data) {
  *data = nullptr;
  if (count == 0) return true;
  size_t bytes = 0;
  if (__builtin_mul_overflow(size_t{count}, size_t{element_size}, &bytes)) return false;
  *data = std::calloc(count, element_size);
  return *data != nullptr;
}

void ReleaseElements(VARTYPE vt, void* data, uint32_t first, uint32_t count) {
  if (vt == VT_BSTR) {
    auto* strings = static_cast<BSTR*>(data);
    for (uint32_t i = first; i < first + count; ++i) FreeString(strings[i]);
  } else if (vt == VT_VARIANT) {
    auto* values = static_cast<VARIANT*>(data);
    for (uint32_t i = first; i < first + count; ++i) ClearVariant(&values[i]);
  }
}

const SAFEARRAYBOUND* BoundOf(SAFEARRAY* array, uint32_t dim) {
  // Bounds are stored last dimension first.
  return &array->rgsabound[0] + (array->cDims - dim);
}

HRESULT CheckBoundQuery(SAFEARRAY* array, uint32_t dim, const int32_t* bound) {
  if (array == nullptr || bound == nullptr) return E_INVALIDARG;
  if (dim < 1 || dim > array->cDims) return DISP_E_BADINDEX;
  return S_OK;
}

}  // namespace

uint32_t ElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_BOOL:
      return 2;
    case VT_I4:
      return 4;
    case VT_BSTR:
      return sizeof(BSTR);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

namespace {

// bounds[0] is the first dimension, as SafeArrayCreate takes them.
SAFEARRAY* CreateArray(VARTYPE vt, uint32_t dims, const SAFEARRAYBOUND* bounds) {
  const uint32_t element_size = ElementSize(vt);
  if (element_size == 0 || dims == 0 || dims > UINT16_MAX) return nullptr;
  uint32_t count = 0;
  if (!ElementCount(dims, bounds, &count)) return nullptr;
  for (uint32_t i = 0; i < dims; ++i) {
    if (!BoundsFit(bounds[i].lLbound, bounds[i].cElements)) return nullptr;
  }
  const size_t block_size = sizeof(ArrayBlock) + size_t{dims - 1} * sizeof(SAFEARRAYBOUND);
  auto* block = static_cast<ArrayBlock*>(std::calloc(1, block_size));
  if (block == nullptr) return nullptr;
  void* data = nullptr;
  if (!AllocateElements(count, element_size, &data)) {
    std::free(block);
    return nullptr;
  }
  block->vartype = vt;
  SAFEARRAY& array = block->descriptor;
  array.cDims = static_cast<uint16_t>(dims);
  array.fFeatures = kFeatureHaveVartype;
  if (vt == VT_BSTR) array.fFeatures |= kFeatureBstr;
  if (vt == VT_VARIANT) array.fFeatures |= kFeatureVariant;
  array.cbElements = element_size;
  array.pvData = data;
  SAFEARRAYBOUND* stored = &array.rgsabound[0];
  for (uint32_t i = 0; i < dims; ++i) stored[dims - 1 - i] = bounds[i];
  return &array;
}

}  // namespace

SAFEARRAY* CreateVector(VARTYPE vt, int32_t lower_bound, uint32_t count) {
  const SAFEARRAYBOUND bound{count, lower_bound};
  return CreateArray(vt, 1, &bound);
}

// Changes the last dimension (stored first), so that the elements of the
// others keep their places.
HRESULT RedimArray(SAFEARRAY* array, const SAFEARRAYBOUND* new_bound) {
  if (array == nullptr || new_bound == nullptr) return E_INVALIDARG;
  if (array->cLocks != 0) return DISP_E_ARRAYISLOCKED;
  if (!IsOurs(array) || !BoundsFit(new_bound->lLbound, new_bound->cElements)) return E_INVALIDARG;
  SAFEARRAYBOUND* bounds = &array->rgsabound[0];
  const uint32_t old_count = TotalElements(array);
  const SAFEARRAYBOUND old_last = bounds[0];
  bounds[0] = *new_bound;
  uint32_t new_count = 0;
  if (!ElementCount(array->cDims, bounds, &new_count)) {
    bounds[0] = old_last;
    return E_OUTOFMEMORY;
  }
  if (new_count != old_count) {
    // A new block first, so that running out of memory leaves the array as it was.
    void* data = nullptr;
    if (!AllocateElements(new_count, array->cbElements, &data)) {
      bounds[0] = old_last;
      return E_OUTOFMEMORY;
    }
    const uint32_t kept = std::min(old_count, new_count);
    if (kept != 0) std::memcpy(data, array->pvData, size_t{kept} * array->cbElements);
    if (new_count < old_count) {
      ReleaseElements(VartypeOf(array), array->pvData, new_count, old_count - new_count);
    }
    std::free(array->pvData);
    array->pvData = data;
  }
  return S_OK;
}

HRESULT LockArray(SAFEARRAY* array) {
  if (array == nullptr) return E_INVALIDARG;
  if (array->cLocks >= kMaxLocks) return kUnexpected;
  ++array->cLocks;
  return S_OK;
}

HRESULT UnlockArray(SAFEARRAY* array) {
  if (array == nullptr) return E_INVALIDARG;
  if (array->cLocks == 0) return kUnexpected;
  --array->cLocks;
  return S_OK;
}

HRESULT AccessData(SAFEARRAY* array, void** data) {
  if (data == nullptr) return E_INVALIDARG;
  const HRESULT locked = LockArray(array);
  if (locked != S_OK) return locked;
  *data = array->pvData;
  return S_OK;
}

HRESULT DestroyArray(SAFEARRAY* array) {
  if (array == nullptr) return S_OK;
  if (array->cLocks != 0) return DISP_E_ARRAYISLOCKED;
  if (!IsOurs(array)) return E_INVALIDARG;
  ReleaseElements(VartypeOf(array), array->pvData, 0, TotalElements(array));
  std::free(array->pvData);
  std::free(BlockOf(array));
  return S_OK;
}

}  // namespace tolva::platform::com

namespace com = tolva::platform::com;

SAFEARRAY* SafeArrayCreate(VARTYPE vt, uint32_t dims, SAFEARRAYBOUND* bounds) {
  if (bounds == nullptr) return nullptr;
  return com::CreateArray(vt, dims, bounds);
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, int32_t lower_bound, uint32_t count) {
  return com::CreateVector(vt, lower_bound, count);
}

// As on Windows, the array takes the new bound's lower bound too: a caller
// keeps the old one by passing it.
HRESULT SafeArrayRedim(SAFEARRAY* array, SAFEARRAYBOUND* new_bound) {
  return com::RedimArray(array, new_bound);
}

HRESULT SafeArrayLock(SAFEARRAY* array) { return com::LockArray(array); }

HRESULT SafeArrayUnlock(SAFEARRAY* array) { return com::UnlockArray(array); }

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) { return com::AccessData(array, data); }

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) { return com::UnlockArray(array); }

HRESULT SafeArrayDestroy(SAFEARRAY* array) { return com::DestroyArray(array); }

uint32_t SafeArrayGetDim(SAFEARRAY* array) { return array == nullptr ? 0 : array->cDims; }

uint32_t SafeArrayGetElemsize(SAFEARRAY* array) { return array == nullptr ? 0 : array->cbElements; }

HRESULT SafeArrayGetLBound(SAFEARRAY* array, uint32_t dim, int32_t* bound) {
  const HRESULT checked = com::CheckBoundQuery(array, dim, bound);
  if (checked != S_OK) return checked;
  *bound = com::BoundOf(array, dim)->lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, uint32_t dim, int32_t* bound) {
  const HRESULT checked = com::CheckBoundQuery(array, dim, bound);
  if (checked != S_OK) return checked;
  const SAFEARRAYBOUND* range = com::BoundOf(array, dim);
  // Wraps like the 32-bit sum Windows computes for a descriptor not made here.
  *bound = static_cast<int32_t>(int64_t{range->lLbound} + int64_t{range->cElements} - 1);
  return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) {
  if (array == nullptr || vt == nullptr) return E_INVALIDARG;
  if ((array->fFeatures & com::kFeatureHaveVartype) != 0) {
    *vt = com::VartypeOf(array);
  } else if ((array->fFeatures & com::kFeatureBstr) != 0) {
    *vt = VT_BSTR;
  } else if ((array->fFeatures & com::kFeatureVariant) != 0) {
    *vt = VT_VARIANT;
  } else {
    return E_INVALIDARG;
  }
  return S_OK;
}

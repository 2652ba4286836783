// VARIANTs with the x64 layout: the type at offset 0, the value at offset 8.
#include <cstddef>
#include <cstring>

#include "platform/com_services.h"

static_assert(sizeof(VARIANT) == 24);
static_assert(offsetof(VARIANT, vt) == 0);
static_assert(offsetof(VARIANT, llVal) == 8);
static_assert(offsetof(VARIANT, bstrVal) == 8);
static_assert(offsetof(VARIANT, parray) == 8);

namespace tolva::platform::com {
namespace {

constexpr VARTYPE kBaseTypeMask = 0x0FFF;

// Types a VARIANT may hold by value; VT_VARIANT only appears by reference or
// as an array's element type.
bool IsScalarType(VARTYPE base) {
  switch (base) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_BSTR:
    case VT_BOOL:
    case VT_UI1:
      return true;
    default:
      return false;
  }
}

bool IsKnownType(VARTYPE vt) {
  const VARTYPE base = vt & kBaseTypeMask;
  const VARTYPE flags = vt & ~kBaseTypeMask;
  if ((flags & ~(VT_ARRAY | VT_BYREF)) != 0) return false;
  if ((flags & VT_ARRAY) != 0) return ElementSize(base) != 0;
  if ((flags & VT_BYREF) != 0) return base == VT_VARIANT || (IsScalarType(base) && base > VT_NULL);
  return IsScalarType(base);
}

}  // namespace

HRESULT ClearVariant(VARIANT* value) {
  if (value == nullptr) return E_INVALIDARG;
  const VARTYPE vt = value->vt;
  if (!IsKnownType(vt)) return DISP_E_BADVARTYPE;
  // A reference points at the host's storage: nothing of it is ours to free.
  if ((vt & VT_BYREF) == 0) {
    if ((vt & VT_ARRAY) != 0) {
      const HRESULT destroyed = DestroyArray(value->parray);
      if (destroyed != S_OK) return destroyed;
    } else if (vt == VT_BSTR) {
      FreeString(value->bstrVal);
    }
  }
  value->vt = VT_EMPTY;
  value->brecVal.pvRecord = nullptr;
  value->brecVal.pRecInfo = nullptr;
  return S_OK;
}

}  // namespace tolva::platform::com

void VariantInit(VARIANT* value) {
  if (value == nullptr) return;
  std::memset(value, 0, sizeof *value);
}

HRESULT VariantClear(VARIANT* value) { return tolva::platform::com::ClearVariant(value); }

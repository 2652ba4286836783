// The SAFEARRAY and VARIANT services the exports use to hand arrays to a
// host: oleaut32 on Windows, the library's own on Linux (called by their
// hidden names). Each returns S_OK or the service's failure code.
#pragma once

#include <tolva_com.h>

#include <cstdint>

namespace tolva::platform {

// A new one-dimensional array with zeroed elements, or null.
SAFEARRAY* ArrayCreateVector(VARTYPE vt, int32_t lower_bound, uint32_t count);
// Changes the count of the last dimension; the array takes the lower bound
// given too.
HRESULT ArrayRedim(SAFEARRAY* array, int32_t lower_bound, uint32_t count);
// Locks the array and gives its data; ArrayUnaccessData unlocks it.
HRESULT ArrayAccessData(SAFEARRAY* array, void** data);
HRESULT ArrayUnaccessData(SAFEARRAY* array);
// Frees what the VARIANT owns and leaves it VT_EMPTY.
HRESULT ClearVariantValue(VARIANT* value);

}  // namespace tolva::platform

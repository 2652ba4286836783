// The COM services under hidden names. The library calls these, never the
// exported names, so a host process that exports its own SysFreeString or
// VariantClear cannot interpose on the library's calls.
#pragma once

#include <tolva_com.h>

#include <cstdint>

namespace tolva::platform::com {

BSTR AllocStringLen(const OLECHAR* text, uint32_t length);
BSTR AllocStringByteLen(const char* bytes, uint32_t byte_length);
void FreeString(BSTR text);
uint32_t StringByteLen(BSTR text);

HRESULT ClearVariant(VARIANT* value);

// Bytes per element of a safe array of this type; 0 for a type no array holds.
uint32_t ElementSize(VARTYPE vt);
SAFEARRAY* CreateVector(VARTYPE vt, int32_t lower_bound, uint32_t count);
HRESULT RedimArray(SAFEARRAY* array, const SAFEARRAYBOUND* new_bound);
HRESULT LockArray(SAFEARRAY* array);
HRESULT UnlockArray(SAFEARRAY* array);
HRESULT AccessData(SAFEARRAY* array, void** data);
HRESULT DestroyArray(SAFEARRAY* array);

}  // namespace tolva::platform::com

// Over the library's own services (com_safearray_linux.cpp, com_variant_linux.cpp),
// by their hidden names.
#include "platform/allocation_gate.h"
#include "platform/com_services.h"
#include "platform/safe_array.h"

namespace tolva::platform {

SAFEARRAY* ArrayCreateVector(VARTYPE vt, int32_t lower_bound, uint32_t count) {
  if (!AllocationAllowed()) return nullptr;
  return com::CreateVector(vt, lower_bound, count);
}

HRESULT ArrayRedim(SAFEARRAY* array, int32_t lower_bound, uint32_t count) {
  if (!AllocationAllowed()) return E_OUTOFMEMORY;
  const SAFEARRAYBOUND bound{count, lower_bound};
  return com::RedimArray(array, &bound);
}

HRESULT ArrayAccessData(SAFEARRAY* array, void** data) { return com::AccessData(array, data); }

// ArrayAccessData takes a lock, so ending the access is a plain unlock; each successful access
// needs one.
HRESULT ArrayUnaccessData(SAFEARRAY* array) { return com::UnlockArray(array); }

HRESULT ClearVariantValue(VARIANT* value) { return com::ClearVariant(value); }

}  // namespace tolva::platform

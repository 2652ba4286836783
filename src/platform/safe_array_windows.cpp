// Over oleaut32.
#include "platform/allocation_gate.h"
#include "platform/safe_array.h"

namespace tolva::platform {

// Made with SafeArrayCreate rather than SafeArrayCreateVector, whose
// descriptor and data share one block: a host may re-dimension what it
// receives.
SAFEARRAY* ArrayCreateVector(VARTYPE vt, int32_t lower_bound, uint32_t count) {
  if (!AllocationAllowed()) return nullptr;
  SAFEARRAYBOUND bound{count, lower_bound};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT ArrayRedim(SAFEARRAY* array, int32_t lower_bound, uint32_t count) {
  if (!AllocationAllowed()) return E_OUTOFMEMORY;
  SAFEARRAYBOUND bound{count, lower_bound};
  return SafeArrayRedim(array, &bound);
}

HRESULT ArrayAccessData(SAFEARRAY* array, void** data) { return SafeArrayAccessData(array, data); }

HRESULT ArrayUnaccessData(SAFEARRAY* array) { return SafeArrayUnaccessData(array); }

HRESULT ClearVariantValue(VARIANT* value) { return VariantClear(value); }

}  // namespace tolva::platform

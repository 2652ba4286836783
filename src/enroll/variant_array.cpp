#include "enroll/variant_array.h"

#include <cstring>

#include "platform/safe_array.h"

namespace tolva::enroll {
namespace {

constexpr VARTYPE kElementReference = VT_BYREF | VT_I4;
constexpr VARTYPE kIntegerArray = VT_ARRAY | VT_I4;
constexpr VARTYPE kByteArray = VT_ARRAY | VT_UI1;
constexpr uint32_t kElementSize = 4;

bool IsVector(const VARIANT& value, VARTYPE type, uint32_t element_size) {
  return value.vt == type && value.parray != nullptr && value.parray->cDims == 1 &&
         value.parray->cbElements == element_size;
}

bool IsIntegerVector(const VARIANT& value) { return IsVector(value, kIntegerArray, kElementSize); }

// Makes the VARIANT hold an array of count elements, as CopyToVariant says.
bool PrepareArray(VARIANT& value, uint32_t count) {
  // An array of the right length is reused and another length is resized with its lower bound
  // kept. Any other content is cleared and replaced by a new array.
  if (IsIntegerVector(value)) {
    const SAFEARRAYBOUND& bound = value.parray->rgsabound[0];
    if (bound.cElements == count) return true;
    return platform::ArrayRedim(value.parray, bound.lLbound, count) == S_OK;
  }
  if (platform::ClearVariantValue(&value) != S_OK) return false;
  SAFEARRAY* array = platform::ArrayCreateVector(VT_I4, 0, count);
  if (array == nullptr) return false;
  value.vt = kIntegerArray;
  value.parray = array;
  return true;
}

bool CopyWithLock(SAFEARRAY* array, void* to, const void* from, uint32_t size, bool into_array) {
  void* data = nullptr;
  if (platform::ArrayAccessData(array, &data) != S_OK) return false;
  // The access succeeded, so it has to be released before leaving.
  if (data == nullptr) {  // a descriptor a host made without its elements
    platform::ArrayUnaccessData(array);
    return false;
  }
  if (into_array) {
    std::memcpy(data, from, size);
  } else {
    std::memcpy(to, data, size);
  }
  // A failed release counts as failure even though the bytes were copied.
  return platform::ArrayUnaccessData(array) == S_OK;
}

}  // namespace

bool CanReceiveInto(const VARIANT* value) {
  return value != nullptr && (value->vt != kElementReference || value->byref != nullptr);
}

bool CopyToVariant(VARIANT& value, const uint8_t* bytes, uint32_t size) {
  if (value.vt == kElementReference) {
    // The reference carries no length, so the host must provide size bytes there, although the
    // type names a single integer.
    std::memcpy(value.byref, bytes, size);
    return true;
  }
  // Both block sizes divide evenly: 1416 bytes make 354 elements and 27668 make 6917.
  if (!PrepareArray(value, size / kElementSize)) return false;
  return CopyWithLock(value.parray, nullptr, bytes, size, true);
}

bool HoldsBytesToWrite(const VARIANT* value, uint32_t size) {
  if (value == nullptr) return false;
  uint32_t element_size = 0;
  if (IsIntegerVector(*value)) {
    element_size = kElementSize;
  } else if (IsVector(*value, kByteArray, 1)) {
    element_size = 1;  // what a .NET byte[] or a Python bytes object becomes
  } else {
    return false;
  }
  return uint64_t{value->parray->rgsabound[0].cElements} * element_size >= size;
}

// A longer array is accepted; only its first size bytes are taken.
bool CopyFromVariant(const VARIANT& value, uint8_t* bytes, uint32_t size) {
  return CopyWithLock(value.parray, bytes, nullptr, size, false);
}

}  // namespace tolva::enroll

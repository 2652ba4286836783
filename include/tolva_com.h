/* COM automation types as Tolva hands them across its exports.
 *
 * On Windows these are the system's own (oleauto.h). On Linux the library
 * carries its own implementation with the same layout and semantics and
 * exports the usual service names (SysAllocStringLen, VariantClear,
 * SafeArrayCreateVector, ...), so that a Linux host can create and free what
 * it exchanges with the library:
 *
 *  - BSTR: UTF-16 text (char16_t), length-prefixed. The string starts 8 bytes
 *    into one malloc block, its byte length is a 32-bit value just before it
 *    and a 16-bit NUL follows it. SysFreeString frees block = string - 8: the
 *    layout .NET on Linux allocates, so either side may free the other's.
 *    A null BSTR is the empty string.
 *  - VARIANT: 24 bytes; vt at offset 0, the value at offset 8.
 *  - SAFEARRAY: 32 bytes for one dimension; each bound is {cElements, lLbound}.
 */
#ifndef TOLVA_COM_H
#define TOLVA_COM_H

#ifdef _WIN32
#include <windows.h>
/* oleauto.h needs what windows.h defines. */
#include <oleauto.h>
typedef WCHAR TOLVA_WCHAR;
#else
#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef char16_t TOLVA_WCHAR;
typedef char16_t OLECHAR;
typedef OLECHAR* BSTR;
typedef uint16_t VARTYPE;
typedef int32_t HRESULT;
typedef int16_t VARIANT_BOOL;

enum TolvaVarType {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UI1 = 17,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000
};

typedef struct tagSAFEARRAYBOUND {
  uint32_t cElements;
  int32_t lLbound;
} SAFEARRAYBOUND;

typedef struct tagSAFEARRAY {
  uint16_t cDims;
  uint16_t fFeatures;
  uint32_t cbElements;
  uint32_t cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
} SAFEARRAY;

typedef struct tagVARIANT {
  VARTYPE vt;
  uint16_t wReserved1;
  uint16_t wReserved2;
  uint16_t wReserved3;
  union {
    int64_t llVal;
    int32_t lVal;
    int16_t iVal;
    uint8_t bVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    SAFEARRAY* parray;
    int32_t* plVal;
    void* byref;
    struct {
      void* pvRecord;
      void* pRecInfo;
    } brecVal;
  };
} VARIANT;

#define S_OK ((HRESULT)0)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define DISP_E_BADVARTYPE ((HRESULT)0x80020008)
#define DISP_E_ARRAYISLOCKED ((HRESULT)0x8002000D)
#define DISP_E_BADINDEX ((HRESULT)0x8002000B)

#define TOLVA_COM_API __attribute__((visibility("default")))

TOLVA_COM_API BSTR SysAllocString(const OLECHAR* text);
TOLVA_COM_API BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length);
TOLVA_COM_API BSTR SysAllocStringByteLen(const char* bytes, uint32_t length);
TOLVA_COM_API void SysFreeString(BSTR text);
TOLVA_COM_API uint32_t SysStringLen(BSTR text);
TOLVA_COM_API uint32_t SysStringByteLen(BSTR text);

TOLVA_COM_API void VariantInit(VARIANT* value);
TOLVA_COM_API HRESULT VariantClear(VARIANT* value);

TOLVA_COM_API SAFEARRAY* SafeArrayCreate(VARTYPE vt, uint32_t dims, SAFEARRAYBOUND* bounds);
TOLVA_COM_API SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, int32_t lower_bound, uint32_t count);
TOLVA_COM_API HRESULT SafeArrayRedim(SAFEARRAY* array, SAFEARRAYBOUND* new_bound);
TOLVA_COM_API HRESULT SafeArrayLock(SAFEARRAY* array);
TOLVA_COM_API HRESULT SafeArrayUnlock(SAFEARRAY* array);
TOLVA_COM_API HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
TOLVA_COM_API HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
TOLVA_COM_API HRESULT SafeArrayDestroy(SAFEARRAY* array);
TOLVA_COM_API uint32_t SafeArrayGetDim(SAFEARRAY* array);
TOLVA_COM_API uint32_t SafeArrayGetElemsize(SAFEARRAY* array);
TOLVA_COM_API HRESULT SafeArrayGetLBound(SAFEARRAY* array, uint32_t dim, int32_t* bound);
TOLVA_COM_API HRESULT SafeArrayGetUBound(SAFEARRAY* array, uint32_t dim, int32_t* bound);
TOLVA_COM_API HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt);

/* Where Windows raises a structured exception out of a tagged-text reader
 * (tolva.h, TOLVA_XML_FIELD_FAILURE), Linux has nothing a C or Python host
 * could catch: the reader returns 0 and this answers 0x84440001 on the
 * calling thread until the thread's next reader or _GeneralOperationXML
 * call, which sets it to 0 or to the status again. */
TOLVA_COM_API uint32_t TolvaXmlFieldStatus(void);

#ifdef __cplusplus
}

#include <exception>

namespace tolva {

/* Thrown by the tagged-text readers in place of the status when the
 * environment holds TOLVA_XML_FIELD_FAILURE=throw, for C++ hosts. */
class XmlFieldError : public std::exception {
 public:
  explicit XmlFieldError(uint32_t status) noexcept : status_(status) {}
  const char* what() const noexcept override {
    return "tagged-text field missing or malformed (0x84440001)";
  }
  uint32_t status() const noexcept { return status_; }

 private:
  uint32_t status_;
};

}  // namespace tolva
#endif
#endif /* _WIN32 */
#endif /* TOLVA_COM_H */

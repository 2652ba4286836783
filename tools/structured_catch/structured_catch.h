/* Runs call(context) as a Windows host would inside
 *   __try { ... } __except (code == 0x84440001 ? EXCEPTION_EXECUTE_HANDLER :
 * EXCEPTION_CONTINUE_SEARCH) and returns 0x84440001 when the library's field failure left it (else
 * 0), with call's result in *result (-1 when it did not return). Windows only. */
#ifndef TOLVA_STRUCTURED_CATCH_H
#define TOLVA_STRUCTURED_CATCH_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

uint32_t tolva_catch_structured(int32_t (*call)(void*), void* context, int32_t* result);

#ifdef __cplusplus
}
#endif

#endif

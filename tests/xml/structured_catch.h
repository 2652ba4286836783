/* Runs call(context) as a Windows host would inside __try/__except: returns
 * the code of a structured exception that left it (0: none), and call's
 * result in *result (-1 when it did not return). Windows only. */
#ifndef TOLVA_TEST_STRUCTURED_CATCH_H
#define TOLVA_TEST_STRUCTURED_CATCH_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

uint32_t tolva_test_catch_structured(int32_t (*call)(void*), void* context, int32_t* result);

#ifdef __cplusplus
}
#endif

#endif

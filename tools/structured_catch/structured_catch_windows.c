/* A host's __try/__except, for a compiler without it: mingw GCC writes the
 * same unwind table entry that MSVC writes for a __try block, so Windows
 * runs our filter and, when it accepts, unwinds to the end of the block. */
#include <windows.h>

#include "structured_catch.h"

#define TOLVA_FIELD_FAILURE_CODE 0x84440001u

static _Thread_local volatile DWORD caught_code;

/* Referenced only from the unwind table below. Takes exactly the library's
 * field failure; anything else (a crash) goes on to the next handler. */
__attribute__((used)) long tolva_structured_filter(EXCEPTION_POINTERS* pointers, void* frame) {
  (void)frame;
  if (pointers->ExceptionRecord->ExceptionCode != TOLVA_FIELD_FAILURE_CODE) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  caught_code = pointers->ExceptionRecord->ExceptionCode;
  return EXCEPTION_EXECUTE_HANDLER;
}

__attribute__((noinline)) static void Guarded(int32_t (*call)(void*), void* context,
                                              volatile int32_t* result) {
  __asm__ __volatile__(
      "\t.l_tolva_try:\n"
      "\t.seh_handler __C_specific_handler, @except\n"
      "\t.seh_handlerdata\n"
      "\t.long 1\n"
      "\t.rva .l_tolva_try, .l_tolva_end, tolva_structured_filter, .l_tolva_end\n"
      "\t.text\n");
  *result = call(context);
  __asm__ __volatile__("\tnop\n\t.l_tolva_end: nop\n");
}

uint32_t tolva_catch_structured(int32_t (*call)(void*), void* context, int32_t* result) {
  volatile int32_t value = -1;
  caught_code = 0;
  Guarded(call, context, &value);
  *result = value;
  return (uint32_t)caught_code;
}

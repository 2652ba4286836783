/* A recording stand-in for TVLINK64. It offers the transport's operations
 * (by ordinal on Windows, by name on Linux) and records every call with its
 * arguments; each operation plays the outcome scripted for it, or succeeds
 * with zeroed data when nothing is scripted. */
#ifndef FAKE_TRANSPORT_H
#define FAKE_TRANSPORT_H

#include <stdint.h>

#ifdef _WIN32
#define FAKE_API
#else
#define FAKE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Operations by their ordinal. */
enum FakeOp {
  kFakeOpenSerial = 1,
  kFakeOpenDefaultLink = 2,
  kFakeOpenTcp = 3,
  kFakeOpenP2p = 4,
  kFakeSelectMachine = 5,
  kFakeSendCommand = 6,
  kFakeReceiveReply = 7,
  kFakeSendData = 8,
  kFakeReceiveData = 9,
  kFakeSendBlock = 10,
  kFakeReceiveBlock = 11,
  kFakePowerOnAll = 12,
  kFakeClose = 13,
  kFakePrepareP2p = 15,
  kFakeSetCallback = 28
};

typedef struct FakeCall {
  int32_t op;
  int32_t arg_count;
  int64_t args[10];     /* pointers recorded as their address; buffers as length */
  uint32_t data_length; /* bytes a send handed over */
} FakeCall;

/* Forgets every call and every scripted outcome. */
FAKE_API void fake_reset(void);

/* Queues the outcome of the next not yet scripted call of op: its result,
 * and for receive_reply the word and value, for receive_data/block the bytes
 * written (the rest of the buffer is zeroed), for open_p2p the out value. */
FAKE_API void fake_script(int32_t op, int32_t result, uint16_t word, uint32_t value,
                          const void* data, uint32_t length);

/* Makes every later call of op wait this long after it was recorded, before
 * it returns (0: no wait): a transport operation that is under way while a
 * test does something else. fake_reset clears it. */
FAKE_API void fake_hold(int32_t op, int32_t milliseconds);

/* Makes call number `index` (counted from 0 since the last reset, every
 * operation alike) fail whatever was scripted for it; -1: none. fake_reset
 * clears it. */
FAKE_API void fake_fail_call(int32_t index);

/* 1 while the calling thread is inside one of the fake's transport calls:
 * what it allocates then is the fake's, not the library's. */
FAKE_API int32_t fake_in_transport(void);
FAKE_API uint32_t fake_call_count(void);
/* Copies call `index`; 0 when there is no such call. */
FAKE_API int32_t fake_get_call(uint32_t index, FakeCall* call);
/* Copies up to capacity bytes a send call handed over; returns its length. */
FAKE_API uint32_t fake_get_call_data(uint32_t index, void* buffer, uint32_t capacity);

#ifdef __cplusplus
}
#endif

#endif

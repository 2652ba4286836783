/* TVLINK64: the transport library the terminal library drives.
 *
 * It owns the links to terminals and the packet layer. It keeps a current
 * machine per calling thread: after tvlink_select_machine every other
 * operation on that thread works on that machine's link. Every result is a
 * 32-bit integer, non-zero for success.
 *
 * On Windows TVLINK64.dll exports these by ordinal only (the number in
 * brackets); on Linux libtvlink64.so exports them under the names below.
 * See docs/transport.md for the wire protocol and each operation's contract.
 */
#ifndef TVLINK_H
#define TVLINK_H

#include <stdint.h>

#ifdef _WIN32
#define TVLINK_API
#else
#define TVLINK_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Packet trace hook installed by tvlink_set_callback (see docs/transport.md).
 * direction: TVLINK_TRACE_DIRECTION_*; kind: TVLINK_PACKET_*; bytes: payload
 * bytes of the packet (for a block segment, the block bytes it carries). */
typedef void (*tvlink_trace_fn)(intptr_t context, int32_t direction, int32_t kind, uint32_t bytes);

#define TVLINK_TRACE_DIRECTION_SENT 0
#define TVLINK_TRACE_DIRECTION_RECEIVED 1

/* Packet kinds as the trace hook reports them (the link-opening and relay
 * packets have kinds 0x10 and up; see docs/transport.md). */
#define TVLINK_PACKET_COMMAND 1
#define TVLINK_PACKET_REPLY 2
#define TVLINK_PACKET_DATA 3
#define TVLINK_PACKET_BLOCK 4

/* tvlink_set_callback flags (value3); 0 means SENT | RECEIVED. */
#define TVLINK_TRACE_SENT 0x1
#define TVLINK_TRACE_RECEIVED 0x2
#define TVLINK_TRACE_CONTROL 0x4 /* also link-opening, power-on and relay packets */

/* The out value of tvlink_open_p2p and the status of tvlink_prepare_p2p. */
#define TVLINK_P2P_OK 0
#define TVLINK_P2P_RELAY_UNREACHABLE 1
#define TVLINK_P2P_NOT_REGISTERED 2
#define TVLINK_P2P_KEY_REFUSED 3
#define TVLINK_P2P_NO_ANSWER 4
#define TVLINK_P2P_BAD_ARGUMENT 5
#define TVLINK_P2P_PROTOCOL 6

/* Relay link numbers are handed out from here upwards. */
#define TVLINK_RELAY_LINK_BASE 0x40000000

/* [1] Opens serial port `port` for the current machine; link_value is the
 * terminal's communication key (0: none). */
TVLINK_API int32_t tvlink_open_serial(int32_t port, int32_t link_value);
/* [2] Opens the default link used for serial port 0. The library passes
 * -1, 1, 0, 1, NULL, 0. */
TVLINK_API int32_t tvlink_open_default_link(int32_t port, int32_t a, int32_t b, int32_t c, void* d,
                                            int32_t link_value);
/* [3] Opens a TCP link for the current machine. address: IPv4, first octet in
 * the top byte. The library passes mode 1, reserved 0. */
TVLINK_API int32_t tvlink_open_tcp(uint32_t address, uint16_t port, int32_t link_value,
                                   int32_t mode, int32_t reserved);
/* [4] Opens a link to the terminal registered as device_id on the relay.
 * Returns a new link number (0 on failure) and writes a status to *out. */
TVLINK_API int32_t tvlink_open_p2p(uint32_t relay_address, uint16_t port, int32_t link_value,
                                   uint32_t device_id, int32_t* out);
/* [5] Makes machine (or link) number current for the calling thread. */
TVLINK_API int32_t tvlink_select_machine(int32_t machine);
/* [6] Sends a command on the current link. */
TVLINK_API int32_t tvlink_send_command(uint16_t code, uint16_t sub_code, uint32_t parameter,
                                       int32_t timeout_ms);
/* [7] Receives the reply to the last command: result word and reply value. */
TVLINK_API int32_t tvlink_receive_reply(uint16_t* word, uint32_t* value, int32_t timeout_ms);
/* [8] Sends a small data phase. */
TVLINK_API int32_t tvlink_send_data(const void* buffer, int32_t length);
/* [9] Receives exactly `length` bytes of a small data phase. */
TVLINK_API int32_t tvlink_receive_data(void* buffer, int32_t length, int32_t timeout_ms);
/* [10] Sends a block. */
TVLINK_API int32_t tvlink_send_block(const void* buffer, int32_t length);
/* [11] Receives exactly `length` bytes of a block. */
TVLINK_API int32_t tvlink_receive_block(void* buffer, int32_t length, int32_t timeout_ms);
/* [12] Power-on broadcast. */
TVLINK_API int32_t tvlink_power_on_all(void);
/* [13] Closes the current link; harmless when none is open. */
TVLINK_API int32_t tvlink_close(void);
/* [15] Prepares a relay link (see docs/transport.md). */
TVLINK_API int32_t tvlink_prepare_p2p(uint32_t relay_address, uint16_t port, uint32_t device_id,
                                      int64_t value, intptr_t arg1, intptr_t arg2, intptr_t arg3,
                                      intptr_t arg4, intptr_t arg5, intptr_t arg6);
/* [28] Installs the packet trace hook (see docs/transport.md). */
TVLINK_API int32_t tvlink_set_callback(intptr_t value1, intptr_t value2, intptr_t value3,
                                       intptr_t value4);

#ifdef __cplusplus
}
#endif

#endif /* TVLINK_H */

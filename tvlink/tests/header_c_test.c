/* tvlink.h is a C header: this file compiles it as C and takes the address
 * of every operation, so a C++-only construct, a changed signature or a
 * missing export fails the build. */
#include <stdio.h>
#include <tvlink.h>

static void Trace(intptr_t context, int32_t direction, int32_t kind, uint32_t bytes) {
  (void)context;
  (void)direction;
  (void)kind;
  (void)bytes;
}

int main(void) {
  /* Each operation through a pointer of its exact type: a changed signature
   * fails to compile here. */
  int32_t (*open_serial)(int32_t, int32_t) = tvlink_open_serial;
  int32_t (*open_default_link)(int32_t, int32_t, int32_t, int32_t, void*, int32_t) =
      tvlink_open_default_link;
  int32_t (*open_tcp)(uint32_t, uint16_t, int32_t, int32_t, int32_t) = tvlink_open_tcp;
  int32_t (*open_p2p)(uint32_t, uint16_t, int32_t, uint32_t, int32_t*) = tvlink_open_p2p;
  int32_t (*select_machine)(int32_t) = tvlink_select_machine;
  int32_t (*send_command)(uint16_t, uint16_t, uint32_t, int32_t) = tvlink_send_command;
  int32_t (*receive_reply)(uint16_t*, uint32_t*, int32_t) = tvlink_receive_reply;
  int32_t (*send_data)(const void*, int32_t) = tvlink_send_data;
  int32_t (*receive_data)(void*, int32_t, int32_t) = tvlink_receive_data;
  int32_t (*send_block)(const void*, int32_t) = tvlink_send_block;
  int32_t (*receive_block)(void*, int32_t, int32_t) = tvlink_receive_block;
  int32_t (*power_on_all)(void) = tvlink_power_on_all;
  int32_t (*close_link)(void) = tvlink_close;
  int32_t (*prepare_p2p)(uint32_t, uint16_t, uint32_t, int64_t, intptr_t, intptr_t, intptr_t,
                         intptr_t, intptr_t, intptr_t) = tvlink_prepare_p2p;
  int32_t (*set_callback)(intptr_t, intptr_t, intptr_t, intptr_t) = tvlink_set_callback;
  tvlink_trace_fn fn = Trace;
  if (!open_serial || !open_default_link || !open_tcp || !open_p2p || !send_data || !receive_data ||
      !send_block || !receive_block || !power_on_all || !prepare_p2p) {
    return 1;
  }
  /* With no link selected, operations fail cleanly. */
  select_machine(987654);
  if (send_command(0x52, 1, 0, 100) != 0 || receive_reply(NULL, NULL, 100) != 0) return 2;
  if (close_link() != 1) return 3;
  if (set_callback((intptr_t)fn, 0, 0, 0) != 1) return 4;
  if (set_callback(0, 0, 0, 0) != 1) return 5;
  puts("tvlink.h compiles as C; the operations link");
  return 0;
}

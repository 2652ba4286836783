/* The public header used from C: it compiles, links and answers. */
#include <stdio.h>

#include "tolva.h"

int main(void) {
  int32_t code = 0;
  if (_GetLastError(12345, &code) != 0 || code != 5) {
    printf("an unknown machine should report 5, got %d\n", (int)code);
    return 1;
  }
  _DisconnectAll();
  return 0;
}

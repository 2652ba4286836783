/* A host built against an installed tree, as a user builds one: connects
 * the terminal on 127.0.0.1:PORT, prints its protocol version and the
 * length of its serial number, and disconnects. */
#include <stdio.h>
#include <stdlib.h>
#include <tolva.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s PORT\n", argv[0]);
    return 2;
  }
  BSTR address = SysAllocString(u"127.0.0.1");
  const int32_t opened = _ConnectTcpip(1, &address, atoi(argv[1]), 0);
  SysFreeString(address);
  if (!opened) {
    fprintf(stderr, "could not connect to port %s\n", argv[1]);
    return 1;
  }
  BSTR serial = NULL;
  if (!_GetSerialNumber(1, &serial)) {
    fprintf(stderr, "could not read the serial number\n");
    return 1;
  }
  printf("version 0x%x, serial number of %u characters\n", (unsigned)_GetInternalFwVer(1),
         (unsigned)SysStringLen(serial));
  SysFreeString(serial);
  _Disconnect(1);
  return 0;
}

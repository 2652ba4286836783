#include <tvlink/address_policy.h>
#include <windows.h>

namespace tvlink::net {

std::string AllowedNetworksSetting() {
  char value[1024];
  const DWORD length = GetEnvironmentVariableA("TVLINK_ALLOWED_NETWORKS", value, sizeof value);
  // Longer than any list a host would set: refused like a malformed one.
  if (length >= sizeof value) return ",";
  return std::string(value, length);
}

}  // namespace tvlink::net

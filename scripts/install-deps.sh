#!/usr/bin/env bash
# Installs the Debian packages Tolva builds and tests with. Does nothing when
# they are all present; otherwise needs root (or sudo).
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev clang-format pkg-config groff-base dpkg-dev file
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev libtomlplusplus-dev libssl-dev libisal-dev libsqlite3-dev libpq-dev
  libcpp-httplib-dev python3-jsonschema chromium chromium-driver python3-selenium
  libfreetype-dev libfontconfig-dev libharfbuzz-dev libfribidi-dev libpng-dev
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk
  postgresql-15
  libmosquitto-dev mosquitto mosquitto-clients
  g++-mingw-w64-x86-64 wine64 wine
  bash-completion zsh fish
  python3 python3-pytest python3-pip python3-setuptools python3-wheel python3-venv python3-mypy
  mono-mcs mono-runtime libmono-corlib4.5-cil libmono-system4.0-cil libmono-system-core4.0-cil
  tshark
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
run=()
[ "$(id -u)" -eq 0 ] || run=(sudo)
export DEBIAN_FRONTEND=noninteractive
# tshark (the dissector's test) asks whether ordinary users may capture:
# answered no, so nothing waits for a person and no program is made setuid.
echo "wireshark-common wireshark-common/install-setuid boolean false" |
  "${run[@]}" debconf-set-selections
"${run[@]}" apt-get update
"${run[@]}" apt-get install -y --no-install-recommends "${missing[@]}"

#!/bin/sh
# Runs a command in a network namespace of its own: loopback with multicast on is its only
# network, and it also answers on 192.0.2.2, an address that is not loopback, for stand-ins
# that must look like a provider elsewhere. Nothing it sends reaches the real network.
#   in_network_namespace.sh COMMAND [ARG...]
# Exits 77 (ctest's skip) where an unprivileged network namespace is refused.
set -u
if ! refusal="$(unshare -rn true 2>&1)"; then
  echo "SKIP: a network namespace of our own is refused here (unshare -rn: $refusal)"
  exit 77
fi
if ! /usr/bin/python3 -c 'import zeroconf' 2>/dev/null; then
  echo "SKIP: /usr/bin/python3 has no zeroconf (Debian's python3-zeroconf)"
  exit 77
fi
exec unshare -rn sh -c '
set -eu
ip link set lo up
ip link set lo multicast on
ip route add 224.0.0.0/4 dev lo
ip addr add 192.0.2.2/32 dev lo
exec "$@"' in_network_namespace "$@"

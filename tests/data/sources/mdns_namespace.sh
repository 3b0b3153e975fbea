#!/bin/sh
# Receiver discovery over real multicast, in a network namespace of the test's own: loopback
# with multicast on is its only network, python3-zeroconf publishes two receivers on it, and
# the test program browses for them.
#   mdns_namespace.sh TEST_PROGRAM PUBLISHER
# Exits 77 (ctest's skip) where an unprivileged network namespace is refused.
set -u
program="$1"
publisher="$2"

if ! refusal="$(unshare -rn true 2>&1)"; then
  echo "SKIP: a network namespace of our own is refused here (unshare -rn: $refusal)"
  exit 77
fi
if ! /usr/bin/python3 -c 'import zeroconf' 2>/dev/null; then
  echo "SKIP: /usr/bin/python3 has no zeroconf (Debian's python3-zeroconf)"
  exit 77
fi

exec unshare -rn sh -s "$program" "$publisher" <<'INNER'
set -eu
program="$1"
publisher="$2"
ip link set lo up
ip link set lo multicast on
ip route add 224.0.0.0/4 dev lo
log="$(mktemp)"
/usr/bin/python3 "$publisher" \
  --receiver "Living Room" 127.0.0.1 8009 "fn=Living Room" md=Chromecast \
  --receiver Kitchen-TV 127.0.0.2 8010 fn= "md=Chromecast Ultra" >"$log" 2>&1 &
publisher_pid=$!
trap 'kill "$publisher_pid" 2>/dev/null; wait "$publisher_pid" 2>/dev/null; rm -f "$log"' EXIT
# Registering probes the names first (about two seconds); the publisher says when it is done.
tries=0
until grep -q '^ready$' "$log"; do
  if ! kill -0 "$publisher_pid" 2>/dev/null || [ "$tries" -ge 600 ]; then
    echo "the publisher did not get ready:"; cat "$log"; exit 1
  fi
  tries=$((tries + 1))
  sleep 0.1
done
status=0
ZV_MDNS_NAMESPACE=1 "$program" --gtest_filter='MdnsBrowserInNamespace.*' || status=$?
exit "$status"
INNER

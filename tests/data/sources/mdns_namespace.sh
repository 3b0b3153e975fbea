#!/bin/sh
# Receiver discovery over real multicast, run by tests/support/in_network_namespace.sh inside a
# network namespace of the test's own: python3-zeroconf publishes two receivers on its
# loopback, and the test program browses for them.
#   mdns_namespace.sh TEST_PROGRAM PUBLISHER
set -eu
program="$1"
publisher="$2"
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

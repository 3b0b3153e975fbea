#!/usr/bin/python3
"""Publishes Cast receivers on the local network by mDNS (python3-zeroconf) until killed.

  publish_cast_receivers.py [--interface ADDRESS] [--service-type TYPE]
      --receiver NAME HOST PORT [KEY=VALUE ...] [--receiver ...]

Each receiver is a DNS-SD instance NAME of TYPE ("_googlecast._tcp" by default) on HOST (an
address literal, IPv4 or IPv6) and PORT, its TXT attributes the KEY=VALUE pairs ("fn=Living
Room", "md=Chromecast"; an empty value is kept as "fn="). Prints "registered NAME" for each
receiver once it is published, then "ready"; unpublishes them on SIGTERM or SIGINT.

Only ever run inside a network namespace of the test's own: it answers on every interface it
is given.
"""

import argparse
import ipaddress
import signal
import sys
import threading

from zeroconf import InterfaceChoice, IPVersion, ServiceInfo, Zeroconf


def receiver_info(service_type, fields):
    if len(fields) < 3:
        raise SystemExit(f"--receiver needs NAME HOST PORT, got {fields!r}")
    name, host, port, *pairs = fields
    properties = {}
    for pair in pairs:
        key, sep, value = pair.partition("=")
        if not sep or not key:
            raise SystemExit(f"a TXT attribute is KEY=VALUE, got {pair!r}")
        properties[key] = value
    address = ipaddress.ip_address(host)
    full_type = f"{service_type}.local."
    return ServiceInfo(
        full_type,
        f"{name}.{full_type}",
        addresses=[address.packed],
        port=int(port),
        properties=properties,
        # Each receiver its own host name, as every device on a network has.
        server=f"{name.replace(' ', '-').lower()}.local.",
    )


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--receiver", nargs="+", action="append", required=True, metavar="ARG")
    parser.add_argument("--interface", action="append", help="address of an interface to answer on (default: all)")
    parser.add_argument("--service-type", default="_googlecast._tcp")
    args = parser.parse_args()

    infos = [(fields[0], receiver_info(args.service_type, fields)) for fields in args.receiver]
    # IPv6 sockets only where a receiver has an IPv6 address: a namespace's loopback often
    # cannot join IPv6 groups.
    any_v6 = any(ipaddress.ip_address(fields[1]).version == 6 for fields in args.receiver)
    zc = Zeroconf(interfaces=args.interface or InterfaceChoice.All,
                  ip_version=IPVersion.All if any_v6 else IPVersion.V4Only)
    stop = threading.Event()
    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, lambda *_: stop.set())
    try:
        for name, info in infos:
            zc.register_service(info)
            print(f"registered {name}", flush=True)
        print("ready", flush=True)
        stop.wait()
    finally:
        zc.unregister_all_services()
        zc.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes a made-up XMLTV guide for the xmltv_import and epg_grid benchmarks.

    make_xmltv.py OUT --programmes 400000 --now 1710504000 [--channels 1000] [--gzip] [--m3u FILE]
    make_xmltv.py OUT --now 1710504000 --hostile KIND N [--gzip]

Every programme lies inside the import window around --now (one day back to eight days
ahead): each channel's programmes run back to back for 30 minutes from a day before --now.
Programmes come channel by channel, as guide grabbers write them (--interleave puts them in
time order across channels instead, the worst order for the table's key).
Each programme carries a title, a sub-title, a description and a category, about 300 bytes
in all, so 400,000 programmes make about 120 MB.
--m3u also writes an M3U playlist of the same channels (tvg-id, tvg-name and group-title set,
ten groups), whose stream addresses lead nowhere (127.0.0.1, port 9).

--hostile KIND N writes a guide as an attacker would serve it instead (a few programmes around
one hostile construct; --programmes and --channels are ignored):
  entities N      a document type declaring one 3 KB internal entity, referenced N times
  comment N       one comment of N MB between the programmes
  cdata N         one CDATA section of N MB between the programmes
  pi N            one processing instruction of N MB between the programmes
  attribute N     one attribute value of N MB on a channel
  text N          one display name of N MB
  gzip-comment N  always gzip: the guide, then N MB of one comment that never closes
  gzip-spaces N   always gzip: the guide, then N MB of spaces before the root closes
"""

import argparse
import gzip
import time

WORDS = ("news weather sport film drama comedy documentary live studio guests report "
         "highlights analysis interview series season episode family music travel nature "
         "history science cooking classic premiere special final").split()


def stamp(epoch):
    return time.strftime("%Y%m%d%H%M%S", time.gmtime(epoch)) + " +0000"


def words(seed, count):
    return " ".join(WORDS[(seed * 7 + i * 13) % len(WORDS)] for i in range(count))


MB = 1024 * 1024


def repeated(out, unit, megabytes):
    block = unit * (MB // len(unit))
    for _ in range(megabytes):
        out.write(block)


def hostile(a):
    kind, size = a.hostile[0], int(a.hostile[1])
    first = a.now - 3600

    def programmes(out, base):
        for i in range(3):
            start = first + (base + i) * 1800
            out.write(f'  <programme start="{stamp(start)}" stop="{stamp(start + 1800)}" channel="ch0.bench">'
                      f'<title>Around the {kind} {base + i}</title></programme>\n')

    gzipped = a.gzip or kind.startswith("gzip-")
    opener = gzip.open if gzipped else open
    with opener(a.out, "wt", encoding="utf-8", newline="\n", **({"compresslevel": 6} if gzipped else {})) as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        if kind == "entities":
            out.write('<!DOCTYPE tv [\n<!ENTITY e "' + "laugh " * 500 + '">\n]>\n')
        out.write('<tv generator-info-name="make_xmltv.py">\n')
        out.write('  <channel id="ch0.bench"><display-name>Channel 0</display-name></channel>\n')
        programmes(out, 0)
        if kind == "entities":
            start = first + 3 * 1800
            out.write(f'  <programme start="{stamp(start)}" channel="ch0.bench"><title>')
            for _ in range(size // 1000):
                out.write("&e;" * 1000)
            out.write("&e;" * (size % 1000) + "</title></programme>\n")
        elif kind == "comment":
            out.write("<!--")
            repeated(out, "a long comment ", size)
            out.write("-->\n")
        elif kind == "cdata":
            out.write("<![CDATA[")
            repeated(out, "a long <section> ", size)
            out.write("]]>\n")
        elif kind == "pi":
            out.write("<?long ")
            repeated(out, "a long instruction ", size)
            out.write("?>\n")
        elif kind == "attribute":
            out.write('  <channel id="ch1.bench" note="')
            repeated(out, "a long value ", size)
            out.write('"><display-name>Channel 1</display-name></channel>\n')
        elif kind == "text":
            out.write('  <channel id="ch1.bench"><display-name>')
            repeated(out, "a long name ", size)
            out.write("</display-name></channel>\n")
        elif kind == "gzip-comment":
            out.write("<!--")
            repeated(out, "x", size)
            return
        elif kind == "gzip-spaces":
            repeated(out, " ", size)
        else:
            raise SystemExit(f"unknown hostile kind {kind}")
        programmes(out, 10)
        out.write("</tv>\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--programmes", type=int, default=400_000)
    parser.add_argument("--now", type=int, required=True)
    parser.add_argument("--channels", type=int, default=1000)
    parser.add_argument("--gzip", action="store_true")
    parser.add_argument("--interleave", action="store_true")
    parser.add_argument("--m3u")
    parser.add_argument("--hostile", nargs=2, metavar=("KIND", "N"))
    a = parser.parse_args()

    if a.hostile:
        hostile(a)
        return

    if a.m3u:
        with open(a.m3u, "w", encoding="utf-8", newline="\n") as m3u:
            m3u.write("#EXTM3U\n")
            for c in range(a.channels):
                m3u.write(f'#EXTINF:-1 tvg-id="ch{c}.bench" tvg-name="Channel {c}" group-title="Group {c % 10}",'
                          f'Channel {c}\nhttp://127.0.0.1:9/live/{c}.ts\n')

    per_channel = -(-a.programmes // a.channels)
    if per_channel * 1800 > 9 * 86400:
        parser.error("too many programmes per channel for the window; raise --channels")
    first = a.now - 86400 + 60

    opener = gzip.open if a.gzip else open
    with opener(a.out, "wt", encoding="utf-8", newline="\n") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE tv SYSTEM "xmltv.dtd">\n')
        out.write('<tv generator-info-name="make_xmltv.py">\n')
        for c in range(a.channels):
            out.write(f'  <channel id="ch{c}.bench"><display-name lang="en">Channel {c}</display-name>'
                      f'<icon src="http://logos.invalid/{c}.png"/></channel>\n')
        for i in range(a.programmes):
            if a.interleave:
                c, slot = i % a.channels, i // a.channels
            else:
                c, slot = divmod(i, per_channel)
            start = first + slot * 1800
            out.write(f'  <programme start="{stamp(start)}" stop="{stamp(start + 1800)}" channel="ch{c}.bench">'
                      f'<title lang="en">{words(i, 3).title()} {i}</title>'
                      f'<sub-title>{words(i + 1, 2)}</sub-title>'
                      f'<desc lang="en">{words(i + 2, 9).capitalize()}.</desc>'
                      f'<category>{WORDS[i % len(WORDS)]}</category></programme>\n')
        out.write("</tv>\n")


if __name__ == "__main__":
    main()

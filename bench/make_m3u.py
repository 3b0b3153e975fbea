#!/usr/bin/env python3
"""Writes an M3U playlist of COUNT entries shaped like a large provider's list, for m3u_parse.

    bench/make_m3u.py COUNT FILE

Every entry has tvg-id, tvg-name, tvg-logo and group-title attributes (about 400 groups, some
of them differing only in case or spacing); every tenth carries an EXTVLCOPT user agent, every
seventh a non-ASCII name, every fiftieth a quoted comma in its tvg-name. The output is the
same for the same COUNT.
"""

import random
import sys


def main() -> int:
    if len(sys.argv) != 3 or not sys.argv[1].isdigit():
        print(__doc__.strip(), file=sys.stderr)
        return 2
    count = int(sys.argv[1])
    rng = random.Random(20240501)
    countries = ["UK", "DE", "FR", "ES", "IT", "PL", "TR", "AR", "US", "CA", "GR", "PT", "NL", "SE", "RO", "BR"]
    kinds = ["News", "Sports", "Movies", "Kids", "Music", "Docs", "Series", "Entertainment", "Regional",
             "Religious", "Shopping", "Adult", "Cooking", "Travel", "Science", "Weather", "Comedy",
             "Classics", "Lifestyle", "Business", "Gaming", "Nature", "History", "Cars", "Fashion"]
    groups = [f"{c} | {k}" for c in countries for k in kinds]
    groups += [" sports hd ", "Sports HD", "SPORTS-HD"]
    non_ascii = ["Čeština", "Ünïcödé", "日本語", "Ελληνικά", "Русский", "العربية", "Français", "Español"]

    with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as out:
        out.write('#EXTM3U x-tvg-url="http://epg.example.com/guide.xml.gz"\n')
        for i in range(1, count + 1):
            group = groups[rng.randrange(len(groups))]
            name = f"Channel {i} HD"
            if i % 7 == 0:
                name = f"{non_ascii[i % len(non_ascii)]} {i}"
            tvg_name = f"Channel, {i}" if i % 50 == 0 else name
            out.write(f'#EXTINF:-1 tvg-id="ch{i}.{group[:2].lower()}" tvg-name="{tvg_name}" '
                      f'tvg-logo="http://logo.example.com/{i % 5000}.png" group-title="{group}",{name}\n')
            if i % 10 == 0:
                out.write("#EXTVLCOPT:http-user-agent=Mozilla/5.0 (X11; Linux x86_64)\n")
            out.write(f"http://stream.example.com:8080/live/user{i % 97}/pass/{i}.ts\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

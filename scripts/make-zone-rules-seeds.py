#!/usr/bin/python3
"""Writes the seed inputs of the zone_rules (TZif) and posix_tz fuzz targets.

TZif seeds are compiled by zic (Debian's libc-bin) from the small zone sources
below, plus a few cut or patched copies of them; the POSIX seeds are footer
strings. Run with Debian's /usr/bin/python3; the seeds land in
fuzz/seeds/zone_rules/ and fuzz/seeds/posix_tz/.
"""
import os
import shutil
import struct
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEEDS = os.path.join(ROOT, 'fuzz', 'seeds')

SOURCE = """
Rule US 1990 max - Mar Sun>=8 2:00 1:00 D
Rule US 1990 max - Nov Sun>=1 2:00 0 S
Zone Seed/East -5:00 - EST 1990
  -5:00 US E%sT
Rule Late 2013 max - Mar Fri>=23 2:00 1:00 D
Rule Late 2013 max - Oct lastSun 2:00 0 S
Zone Seed/Late 2:00 - IST 2013
  2:00 Late I%sT
Rule South 2000 max - Oct Sun>=1 2:00 1:00 -
Rule South 2000 max - Apr Sun>=1 3:00 0 -
Zone Seed/South 10:00 South AE%sT
Zone Seed/Fixed 3:00 - +03
Zone Seed/Half 5:30 - IST
Zone Seed/Old -0:17:30 - LMT 1901
  0:00 - GMT 1950
  1:00 - CET
"""

POSIX = [
    'EST5',
    'EST5EDT,M3.2.0,M11.1.0',
    'CET-1CEST,M3.5.0,M10.5.0/3',
    'IST-2IDT,M3.4.4/26,M10.5.0',
    'AEST-10AEDT,M10.1.0,M4.1.0/3',
    '<+0330>-3:30',
    '<-03>3<-02>,M3.5.0/-2,M10.5.0/-1',
    'WGT3WGST,M3.5.0/-2,M10.5.0/-1',
    'XXX3EDT4,0/0,J365/25',
    'EST5EDT4:30:15,J60/-167,100/167',
    'EST5EDT,M3.2.0',
]


def header(data, at):
    return struct.unpack('>6I', data[at + 20:at + 44])


def block_length(counts, width):
    isut, isstd, leap, time, typ, chars = counts
    return time * (width + 1) + typ * 6 + chars + leap * (width + 4) + isstd + isut


def write(folder, name, data):
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def tzif_seeds(out):
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, 'seeds.zi')
        with open(source, 'w') as f:
            f.write(SOURCE)
        for size in ('fat', 'slim'):
            zones = os.path.join(work, size)
            subprocess.run(['zic', '-b', size, '-d', zones, source], check=True)
            for zone in sorted(os.listdir(os.path.join(zones, 'Seed'))):
                with open(os.path.join(zones, 'Seed', zone), 'rb') as f:
                    data = f.read()
                write(out, '%s-%s' % (zone.lower(), size), data)
                if size != 'fat' or zone != 'East':
                    continue
                v1_end = 44 + block_length(header(data, 0), 4)
                write(out, 'east-version-1', data[:4] + b'\0' + data[5:v1_end])
                write(out, 'east-version-4', data[:4] + b'4' + data[5:])
                write(out, 'east-no-footer', data[:data.rindex(b'\n', 0, len(data) - 1)])
                write(out, 'east-cut-second-header', data[:v1_end + 30])
                write(out, 'east-cut-block', data[:len(data) // 2])
                damaged = bytearray(data)
                damaged[v1_end + 36:v1_end + 40] = struct.pack('>I', 257)
                write(out, 'east-type-count-257', bytes(damaged))


def main():
    tzif = os.path.join(SEEDS, 'zone_rules')
    posix = os.path.join(SEEDS, 'posix_tz')
    for folder in (tzif, posix):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
    tzif_seeds(tzif)
    for i, text in enumerate(POSIX):
        write(posix, 'rule-%02d' % i, text.encode())


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""Writes the seed inputs of the ExifTool answer-line fuzz target.

Run with Debian's /usr/bin/python3; the seeds land in fuzz/seeds/exiftool_answer/.
"""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'fuzz', 'seeds', 'exiftool_answer')

SEEDS = {
    'canon-zone': '540\t10\t-\t-\t-\t-\n',
    'canon-no-city': '540\t32766\t-\t-\t-\t-\n',
    'nikon-daylight': '-\t-\t-330\t1\t-\t-\n',
    'canon-raw': '-\t-\t-\t-\t9\t2147483648\n',
    'out-of-range': '850\t1\t-\t-\t-\t-\n',
    'gopro': '2023-05-06T07:08:09.123\t120\n',
    'gopro-no-zone': '2023:05:06 07:08:09\t-\n',
    'video-make': '-\t-\tDJI\tFC3582\n',
    'video-make-nul': 'Apple\t iPhone 12\x00\t-\t-\n',
    'empty': '',
}

os.makedirs(OUT, exist_ok=True)
for name, text in SEEDS.items():
    with open(os.path.join(OUT, name + '.txt'), 'wb') as out:
        out.write(text.encode('utf-8'))

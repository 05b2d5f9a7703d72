#!/usr/bin/python3
"""Writes the seed inputs of the bookmark fuzz target.

Run with Debian's /usr/bin/python3; the seeds land in fuzz/seeds/bookmark/.
"""
import os
import plistlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'fuzz', 'seeds', 'bookmark')


def binary(value):
    return plistlib.dumps(value, fmt=plistlib.FMT_BINARY)


SEEDS = {
    'folder.bin': binary({'path': '/home/ann/Photos', 'volumeID': 'a1b2-c3d4', 'inode': 1234567}),
    'network.bin': binary({'path': '/mnt/share/Trips', 'volumeID': 'cifs://nas/photos', 'inode': 2}),
    'big-inode.bin': binary({'path': '/p', 'volumeID': 'dev-8-1', 'inode': 2**63 - 1}),
    'empty-path.bin': binary({'path': '', 'volumeID': 'x', 'inode': 1}),
    'no-inode.bin': binary({'path': '/p', 'volumeID': 'x'}),
    'inode-text.bin': binary({'path': '/p', 'volumeID': 'x', 'inode': '7'}),
    'array.bin': binary(['/p', 'x', 1]),
    'truncated.bin': binary({'path': '/p', 'volumeID': 'x', 'inode': 1})[:-9],
    'empty.bin': b'',
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()

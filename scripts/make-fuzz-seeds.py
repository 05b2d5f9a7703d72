#!/usr/bin/python3
"""Writes the seed inputs of the binary property-list fuzz target.

Run with Debian's /usr/bin/python3; the seeds land in fuzz/seeds/binary_plist/.
"""
import datetime
import os
import plistlib
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'fuzz', 'seeds', 'binary_plist')
EPOCH = datetime.datetime(2001, 1, 1)


def binary(value):
    return plistlib.dumps(value, fmt=plistlib.FMT_BINARY)


def assemble(objects, top=0, ref_size=1):
    """A file from raw object encodings, for layouts plistlib never writes."""
    body = b'bplist00'
    offsets = []
    for obj in objects:
        offsets.append(len(body))
        body += obj
    offset_size = 1 if len(body) <= 0xFF else 2
    table = len(body)
    for offset in offsets:
        body += offset.to_bytes(offset_size, 'big')
    return body + struct.pack('>6xBBQQQ', offset_size, ref_size, len(objects), top, table)


def seeds():
    shared = ['shared', 1]
    yield 'every-kind', binary({
        'bool': [True, False],
        'int': [0, 255, 256, 65535, 65536, 2**32, -1, -2**63, 2**63 - 1],
        'big': 2**64 - 1,
        'real': [0.5, -0.0, float('nan'), float('inf'), 5e-324],
        'date': [EPOCH + datetime.timedelta(seconds=s) for s in (0, 123456789.25, -1e10, 1e11)],
        'string': ['', 'ascii', 'Zo\u00eb', '\U0001F4F7', 'e\u0301', 'x' * 20],
        'data': b'\x00\x01\x00\xff',
        'uid': [plistlib.UID(0), plistlib.UID(300), plistlib.UID(2**40)],
    })
    yield 'nested', binary({'a': [[], {}, [[{'k': ['v']}]]], 'b': {'c': {'d': {}}}})
    yield 'shared-objects', binary({'first': shared, 'second': shared, 'third': [shared, shared]})
    yield 'wide-references', binary(list(range(300)))
    yield 'top-level-string', binary('just a string')
    # A four-level doubling DAG: each array holds the next one twice.
    yield 'doubling', assemble([b'\xa2\x01\x01', b'\xa2\x02\x02', b'\xa2\x03\x03', b'\xa2\x04\x04', b'\x10\x07'])
    yield 'cycle', assemble([b'\xa1\x01', b'\xa1\x00'])
    yield 'float32-and-16-byte-int', assemble([b'\xa2\x01\x02', b'\x22\x3f\xc0\x00\x00',
                                               b'\x14' + (1).to_bytes(16, 'big')])
    yield 'set-marker', assemble([b'\xc1\x01', b'\x09'])


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(OUT, name + '.bplist'), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""Writes the seed inputs of the capture-date fuzz targets: movie boxes
(quicktime_dates), RAW offset times (raw_exif_offsets) and date texts
(capture_clock).

Run with Debian's /usr/bin/python3; the seeds land in fuzz/seeds/<target>/.
"""
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEEDS = os.path.join(ROOT, 'fuzz', 'seeds')
CR3_ID = bytes.fromhex('85c0b687820f11e08111f4ce462b6a48')


def box(kind, body):
    kind = kind.encode('latin-1') if isinstance(kind, str) else kind
    return struct.pack('>I', 8 + len(body)) + kind + body


def box64(kind, body):
    return struct.pack('>I', 1) + kind.encode('latin-1') + struct.pack('>Q', 16 + len(body)) + body


def mvhd(created, modified, version=0):
    if version == 1:
        return box('mvhd', b'\1\0\0\0' + struct.pack('>QQ', created, modified) + bytes(96))
    return box('mvhd', bytes(4) + struct.pack('>II', created, modified) + bytes(88))


def meta(entries, versioned=True):
    keys = struct.pack('>II', 0, len(entries))
    items = b''
    for number, (key, value, kind) in enumerate(entries, 1):
        name = key.encode()
        keys += struct.pack('>I', 8 + len(name)) + b'mdta' + name
        data = box('data', struct.pack('>II', kind, 0) + value)
        items += struct.pack('>II', 8 + len(data), number) + data
    hdlr = box('hdlr', bytes(8) + b'mdta' + bytes(13))
    body = hdlr + box('keys', keys) + box('ilst', items)
    return box('meta', (bytes(4) if versioned else b'') + body)


def qt_text(text):
    data = text.encode()
    return struct.pack('>HH', len(data), 0x55C4) + data


def gpmf(key, kind, size, repeat, payload):
    item = key + bytes([kind, size]) + struct.pack('>H', repeat) + payload
    return item + bytes(-len(item) % 4)


def varint(v):
    out = b''
    while True:
        b = v & 0x7F
        v >>= 7
        out += bytes([b | 0x80 if v else b])
        if not v:
            return out


def pb(number, data):
    return varint(number << 3 | 2) + varint(len(data)) + data


def movie_seeds():
    ftyp = box('ftyp', b'qt  \0\0\0\0qt  ')
    keys = meta([('com.apple.quicktime.creationdate', b'2023-05-06T07:08:09+0200', 1),
                 ('com.apple.quicktime.make', b'Maker', 1),
                 ('com.apple.quicktime.location.ISO6709', b'+37.3349-122.0090+030.000/', 1),
                 ('com.apple.quicktime.model', bytes(4), 23), ('encoder', b'Lavf60', 1)])
    yield 'phone.mov', ftyp + box('moov', mvhd(3786912000, 3786912060) + keys
                                  + box('trak', meta([('com.android.model', b'P7', 1)], False)))
    udta = box('udta', box('\xa9day', qt_text('2023-05-06T05:08:09Z')) + box('\xa9mak', qt_text('Maker'))
               + box('modl', b'Model') + box('FIRM', b'HD9.01.01.60.00') + box('\xa9xyz', qt_text('+48.8584+002.2945/'))
               + box('smta', bytes(4) + box('mdln', b'SM-G991B'))
               + box('GPMF', gpmf(b'DEVC', 0, 1, 16, gpmf(b'MINF', ord('c'), 1, 11, b'HERO9 Black'))))
    yield 'camera.mp4', box64('moov', mvhd(3786912000, 0, 1) + udta + struct.pack('>I', 0) + b'free' + bytes(8))
    sample = pb(1, pb(1, pb(1, b'dvtm_wm260.proto') + pb(10, b'Model X')))
    mdat = box('mdat', sample)
    offset = len(ftyp) + 8
    stbl = box('stbl', box('stsd', struct.pack('>III', 0, 1, 16) + b'djmd' + bytes(8))
               + box('stsz', struct.pack('>IIII', 0, 0, 1, len(sample)))
               + box('stco', struct.pack('>III', 0, 1, offset)))
    yield 'drone.mov', ftyp + mdat + box('moov', mvhd(0, 0) + box('trak', box('mdia', box('minf', stbl))))
    yield 'no-moov.mp4', ftyp + box('mdat', bytes(32))
    yield 'overrun.mov', box('moov', struct.pack('>I', 200) + b'mvhd' + bytes(20))


def u16(v, big):
    return struct.pack('>H' if big else '<H', v)


def u32(v, big):
    return struct.pack('>I' if big else '<I', v)


def tiff(entries, big, exif_first=False):
    out = (b'MM' if big else b'II') + u16(42, big) + u32(8, big)
    if not exif_first:
        exif_at = 8 + 2 + 12 + 4
        out += u16(1, big) + u16(0x8769, big) + u16(4, big) + u32(1, big) + u32(exif_at, big) + u32(0, big)
    data_at = len(out) + 2 + 12 * len(entries) + 4
    data = b''
    out += u16(len(entries), big)
    for tag, kind, value in entries:
        out += u16(tag, big) + u16(kind, big) + u32(len(value), big)
        if len(value) <= 4:
            out += value + bytes(4 - len(value))
        else:
            out += u32(data_at + len(data), big)
            data += value
    return out + u32(0, big) + data


def segment(marker, body):
    return bytes([0xFF, marker]) + struct.pack('>H', len(body) + 2) + body


def raw_seeds():
    entries = [(0x9011, 2, b'+09:00\0'), (0x9010, 2, b'Z\0'), (0x9012, 7, b'-05:30\0')]
    yield 'big-endian.tif', tiff(entries, True)
    yield 'little-endian.dng', tiff(entries, False)
    jpeg = (b'\xff\xd8' + segment(0xE1, b'http://ns.adobe.com/xap/1.0/\0<x/>')
            + segment(0xE1, b'Exif\0\0' + tiff(entries, False)) + segment(0xDA, bytes(4)))
    yield 'picture.jpg', jpeg
    raf = b'FUJIFILMCCD-RAW 0201FF383501'
    raf += bytes(84 - len(raf)) + struct.pack('>II', 100, len(jpeg))
    yield 'camera.raf', raf + bytes(100 - len(raf)) + jpeg
    uuid = box('uuid', CR3_ID + box('CMT1', tiff([], False, True)) + box('CMT2', tiff(entries, False, True)))
    yield 'camera.cr3', box('ftyp', b'crx \0\0\0\1crx isom') + box('moov', box('uuid', bytes(24)) + uuid)


def text_seeds():
    texts = ['2023-05-06T07:08:09.123+02:00', '2023:05:06 07:08:09', '0000:00:00 00:00:00', '2023:02:30 10:00:00',
             '+05\'30\'', 'Z', '-08', "D:20230506070809+02'00'", 'D:2023050607Z', '20230506',
             '+37.3349-122.0090+030.000/', '2023-05-06T05:08:09.250Z', '2023:05:06 07:08:09\u0301']
    for i, text in enumerate(texts):
        yield 'text-%02d.txt' % i, text.encode()


def main():
    for target, seeds in (('quicktime_dates', movie_seeds), ('raw_exif_offsets', raw_seeds),
                          ('capture_clock', text_seeds)):
        folder = os.path.join(SEEDS, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds():
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(data)


if __name__ == '__main__':
    main()

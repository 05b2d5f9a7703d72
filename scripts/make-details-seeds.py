#!/usr/bin/python3
"""Writes the seed inputs of the item-details fuzz targets: JPEG heads
(jpeg_head), XMP packet sizes and subject lists (xmp_packet), legacy IIM
blocks (iim_block), picture details (image_source) and FLAC picture blocks
(audio_blocks).

Run with Debian's /usr/bin/python3; the seeds land in fuzz/seeds/<target>/.
"""
import hashlib
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEEDS = os.path.join(ROOT, 'fuzz', 'seeds')
XMP_ID = b'http://ns.adobe.com/xap/1.0/\0'


def segment(code, payload):
    return bytes([0xFF, code]) + struct.pack('>H', len(payload) + 2) + payload


def scan():
    return segment(0xDA, bytes(10)) + b'\x55' * 64 + b'\xff\xd9'


def packet(items, prologue=b''):
    lis = b''.join(b'<rdf:li>' + i.encode() + b'</rdf:li>' for i in items)
    return (prologue + b"<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
            b"<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
            b"xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
            b"xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:subject><rdf:Bag>" + lis +
            b"</rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>")


def dataset(record, number, value):
    return bytes([0x1C, record, number]) + struct.pack('>H', len(value)) + value


def iim(keywords, charset=None):
    out = dataset(1, 90, charset) if charset else b''
    out += dataset(2, 0, b'\0\4')
    return out + b''.join(dataset(2, 25, k) for k in keywords)


def resource(rid, data, name=b''):
    body = bytes([len(name)]) + name
    if len(body) % 2:
        body += b'\0'
    out = b'8BIM' + struct.pack('>H', rid) + body + struct.pack('>I', len(data)) + data
    return out + (b'\0' if len(data) % 2 else b'')


def app13(resources):
    return segment(0xED, b'Photoshop 3.0\0' + resources)


def tiff(entries, little=True):
    """entries: (tag, type, value bytes); values go after the directory."""
    e = '<' if little else '>'
    head = (b'II*\0' if little else b'MM\0*') + struct.pack(e + 'I', 8)
    data_at = 8 + 2 + 12 * len(entries) + 4
    directory, data = struct.pack(e + 'H', len(entries)), b''
    for tag, kind, value in entries:
        size = {1: 1, 2: 1, 3: 2, 4: 4, 7: 1}[kind]
        count = len(value) // size
        if len(value) <= 4:
            field = value.ljust(4, b'\0')
        else:
            field = struct.pack(e + 'I', data_at + len(data))
            data += value
        directory += struct.pack(e + 'HHI', tag, kind, count) + field
    return head + directory + struct.pack(e + 'I', 0) + data


def png(chunks):
    out = b'\x89PNG\r\n\x1a\n'
    for kind, data in [(b'IHDR', bytes(13))] + chunks + [(b'IEND', b'')]:
        out += struct.pack('>I', len(data)) + kind + data + bytes(4)
    return out


def exif_app1():
    """An APP1 EXIF segment: IFD0 with Make and Orientation, an EXIF IFD with
    ISO and DateTimeOriginal, and a GPS IFD with a latitude."""
    ifd0_at, exif_at = 8, 8 + 2 + 12 * 4 + 4
    gps_at = exif_at + 2 + 12 * 2 + 4
    data_at = gps_at + 2 + 12 * 2 + 4
    date = b'2023:05:06 07:08:09\0'
    lat = struct.pack('<IIIIII', 48, 1, 6, 1, 0, 1)
    ifd0 = struct.pack('<H', 4)
    ifd0 += struct.pack('<HHI', 0x010F, 2, 4) + b'Cam\0'
    ifd0 += struct.pack('<HHI', 0x0112, 3, 1) + struct.pack('<H', 6) + b'\0\0'
    ifd0 += struct.pack('<HHII', 0x8769, 4, 1, exif_at)
    ifd0 += struct.pack('<HHII', 0x8825, 4, 1, gps_at) + struct.pack('<I', 0)
    exif = struct.pack('<H', 2) + struct.pack('<HHI', 0x8827, 3, 1) + struct.pack('<H', 200) + b'\0\0'
    exif += struct.pack('<HHII', 0x9003, 2, len(date), data_at) + struct.pack('<I', 0)
    gps = struct.pack('<H', 2) + struct.pack('<HHI', 1, 2, 2) + b'S\0\0\0'
    gps += struct.pack('<HHII', 2, 5, 3, data_at + len(date)) + struct.pack('<I', 0)
    tiff = b'II*\0' + struct.pack('<I', ifd0_at) + ifd0 + exif + gps + date + lat
    return segment(0xE1, b'Exif\0\0' + tiff)


def flac_picture(kind, data):
    body = struct.pack('>II', kind, 10) + b'image/jpeg' + struct.pack('>I', 0) + bytes(16)
    return body + struct.pack('>I', len(data)) + data


def flac(blocks):
    out = b'fLaC'
    for i, (kind, body) in enumerate(blocks):
        last = 0x80 if i == len(blocks) - 1 else 0
        out += bytes([kind | last]) + struct.pack('>I', len(body))[1:] + body
    return out


def main():
    a64, a70 = 'A' * 64, 'A' * 70
    keywords = iim([b'sea', a64.encode()])
    stale = resource(0x0404, keywords) + resource(0x0425, bytes(16))
    fresh = resource(0x0404, keywords, b'ab') + resource(0x0425, hashlib.md5(keywords).digest())
    jfif = segment(0xE0, b'JFIF\0\1\1\0\0\1\0\1\0\0')
    xmp = segment(0xE1, XMP_ID + packet(['sea', a70]))
    seeds = {
        'jpeg_head': {
            'plain.jpg': b'\xff\xd8' + jfif + segment(0xDB, bytes(65)) + scan(),
            'fill-and-restart.jpg': b'\xff\xd8\xff\xff' + jfif[1:] + b'\xff\xd0' + scan(),
            'metadata.jpg': b'\xff\xd8' + xmp + app13(stale) + scan(),
            'large-segment.jpg': b'\xff\xd8' + segment(0xE2, bytes(65533)) + segment(0xE3, bytes(3000)) + scan(),
            'no-scan.jpg': b'\xff\xd8' + jfif + b'\xff\xd9',
        },
        'xmp_packet': {
            'jpeg.jpg': b'\xff\xd8' + segment(0xE1, b'Exif\0\0' + bytes(20)) + xmp + scan(),
            'tiff-le.tif': tiff([(256, 3, b'\x10\0'), (700, 7, packet(['a']))]),
            'tiff-be.tif': tiff([(700, 1, packet(['b']))], little=False),
            'png.png': png([(b'iTXt', b'XML:com.adobe.xmp\0\0\0en\0XMP\0' + packet(['c']))]),
            'png-compressed.png': png([(b'iTXt', b'XML:com.adobe.xmp\0\1\0\0\0xx')]),
            'subject.xmp': packet([' one ', '', 'two']),
            'entity.xmp': packet(['&e;'], b"<!DOCTYPE x:xmpmeta [<!ENTITY e 'boom'>]>"),
        },
        'iim_block': {
            'stale-digest.jpg': b'\xff\xd8' + xmp + app13(stale) + scan(),
            'fresh-digest.jpg': b'\xff\xd8' + xmp + app13(fresh) + scan(),
            'latin.jpg': b'\xff\xd8' + app13(resource(0x0404, iim([b'caf\xe9', b'\x80'], b'\x1b%G'))) + scan(),
            'tiff.tif': tiff([(700, 1, packet([a70])), (33723, 7, iim([a64.encode()])),
                              (34377, 1, resource(0x0425, bytes(16)))]),
            'extended-length.iim': bytes([0x1C, 2, 25, 0x80, 2, 0, 3]) + b'abc' + dataset(2, 25, b'x')[:4],
        },
    }
    seeds['image_source'] = {
        'exif.jpg': b'\xff\xd8' + exif_app1() + xmp + app13(stale) + scan(),
        'tiff.tif': seeds['iim_block']['tiff.tif'],
        'png.png': seeds['xmp_packet']['png.png'],
    }
    seeds['audio_blocks'] = {
        'covers.flac': flac([(0, bytes(34)), (6, flac_picture(4, b'back')), (6, flac_picture(3, b'front'))]),
        'other.flac': flac([(0, bytes(34)), (6, flac_picture(0, b'only'))]),
        'cut.flac': flac([(6, flac_picture(3, b'front'))])[:30],
        'block.bin': flac_picture(3, b'\xff\xd8\xff\xd9'),
    }
    for target, files in seeds.items():
        folder = os.path.join(SEEDS, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(data)


if __name__ == '__main__':
    main()

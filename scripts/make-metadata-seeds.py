#!/usr/bin/python3
"""Writes the seed inputs of the content-type, sidecar and GIF fuzz targets.

Run with Debian's /usr/bin/python3; the seeds land in fuzz/seeds/<target>/.
"""
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def ftyp(major, compatible, size=None):
    body = major + b'\0\0\0\0' + b''.join(compatible)
    return struct.pack('>I', size if size is not None else 8 + len(body)) + b'ftyp' + body


def content_type_seeds():
    yield 'jpeg', b'\xff\xd8\xff\xe0\x00\x10JFIF\x00' + b'\0' * 40
    yield 'png', b'\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR'
    yield 'bmp', b'BM' + b'\0' * 12 + struct.pack('<I', 40) + b'\0' * 36
    yield 'cr2', b'II*\x00\x10\x00\x00\x00CR\x02\x00'
    yield 'riff-webp', b'RIFF\x10\x00\x00\x00WEBPVP8 '
    yield 'heic', ftyp(b'heic', [b'mif1', b'heic'])
    yield 'avif', ftyp(b'mif1', [b'mif1', b'avif'])
    yield 'ftyp-large-box', ftyp(b'mif1', [b'miaf'] * 20, size=4096)
    yield 'quicktime', struct.pack('>I', 8) + b'wide' + struct.pack('>I', 100) + b'mdat'
    yield 'webm', b'\x1a\x45\xdf\xa3\x42\x82\x84webm' + b'\0' * 50
    ts = bytearray(400)
    ts[0] = ts[188] = 0x47
    yield 'mts', bytes(ts)
    m2ts = bytearray(400)
    m2ts[4] = m2ts[196] = 0x47
    yield 'm2ts', bytes(m2ts)
    yield 'ogg-opus', b'OggS' + b'\0' * 24 + b'OpusHead'
    yield 'aiff', b'FORM\x00\x00\x00\x20AIFFCOMM'
    yield 'pdf', b'%PDF-1.7\n'


def sidecar(attributes, body=b''):
    return (b'<?xpacket begin="\xef\xbb\xbf" id="W5M0MpCehiHzreSzNTczkc9d"?>\n'
            b'<x:xmpmeta xmlns:x="adobe:ns:meta/">\n'
            b' <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">\n'
            b'  <rdf:Description rdf:about=""\n'
            b'    xmlns:dc="http://purl.org/dc/elements/1.1/"\n'
            b'    xmlns:xmp="http://ns.adobe.com/xap/1.0/"\n'
            b'    xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/"\n'
            b'    xmlns:Iptc4xmpCore="http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"\n'
            b'    xmlns:exif="http://ns.adobe.com/exif/1.0/"\n    '
            + attributes + b'>\n' + body +
            b'  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end="w"?>\n')


def raw_sidecar_seeds():
    yield 'full', sidecar(
        b'xmp:Rating="4.5" xmp:Label="Red" photoshop:City="Lisboa" photoshop:State="Lisboa" '
        b'photoshop:Country="Portugal" Iptc4xmpCore:Location="Alfama" '
        b'exif:GPSLatitude="38,42.6N" exif:GPSLongitude="9,7.8W"',
        b'   <dc:subject><rdf:Bag><rdf:li> tram </rdf:li><rdf:li/></rdf:Bag></dc:subject>\n'
        b'   <dc:title><rdf:Alt><rdf:li xml:lang="x-default">Tram</rdf:li></rdf:Alt></dc:title>\n')
    yield 'empty-bag', sidecar(b'', b'   <dc:subject><rdf:Bag/></dc:subject>\n')
    yield 'structure', sidecar(b'', b'   <xmp:Rating><rdf:Description><xmp:Inner>1</xmp:Inner>'
                                    b'</rdf:Description></xmp:Rating>\n')
    yield 'surrounded', b'noise <x:xmpmeta ' + sidecar(b'xmp:Rating="-3"') + b' </x:xmpmeta> tail'
    yield 'plain-text', b'just a note\n'


def sub_blocks(data):
    out = b''
    for at in range(0, len(data), 255):
        piece = data[at:at + 255]
        out += bytes([len(piece)]) + piece
    return out + b'\0'


def gif(frames, extensions=b'', delay=10):
    out = b'GIF89a' + bytes.fromhex('01000100800000') + bytes.fromhex('000000ffffff') + extensions
    for _ in range(frames):
        out += b'\x21\xf9\x04\x00' + struct.pack('<H', delay) + b'\x00\x00'
        out += bytes.fromhex('2c0000000001000100000202440100')
    return out + b';'


def gif_container_seeds():
    netscape = b'\x21\xff\x0bNETSCAPE2.0' + b'\x03\x01\x05\x00\x00'
    yield 'animation', gif(4, netscape)
    yield 'comments', gif(1, b'\x21\xfe' + sub_blocks(b'one') + b'\x21\xfe' + sub_blocks(b'x' * 300))
    yield 'profile', gif(1, b'\x21\xff\x0bICCRGBG1012' + sub_blocks(b'p' * 40))
    yield 'local-table', (b'GIF87a' + bytes.fromhex('01000100000000') +
                          bytes.fromhex('2c0000000001000100800000000000ffffff0202440100') + b';')


def main():
    for name, seeds in (('content_type', content_type_seeds), ('raw_sidecar', raw_sidecar_seeds),
                        ('gif_container', gif_container_seeds)):
        folder = os.path.join(ROOT, 'fuzz', 'seeds', name)
        os.makedirs(folder, exist_ok=True)
        for seed, data in seeds():
            with open(os.path.join(folder, seed + '.bin'), 'wb') as f:
                f.write(data)


if __name__ == '__main__':
    main()

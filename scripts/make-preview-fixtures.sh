#!/usr/bin/env bash
# Makes the media files the picture tests read, into the folder given: JPEG
# photos with EXIF thumbnails and MPF previews of chosen sizes, orientations,
# bands and tags (written byte by byte), HEIC photos with and without a
# thumbnail, PNG, TIFF, GIF, WebP, a PDF, a movie, audio with cover art, and
# 3D-print files (3MF, G-code, binary G-code).
# Uses only Debian's packaged tools (scripts/install-deps.sh installs them).
set -euo pipefail
out=${1:?folder for the fixtures}
mkdir -p "$out"
cd "$out"
for tool in convert heif-enc ffmpeg python3; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 2; }
done

# Plain pictures the photos and previews are made of.
convert -size 4000x3000 xc:'#c83232' -depth 8 -strip -quality 80 base-4000x3000.jpg
convert -size 3000x3000 xc:'#3232c8' -depth 8 -strip -quality 80 base-3000x3000.jpg
convert -size 6000x4000 xc:'#32c832' -depth 8 -strip -quality 80 base-6000x4000.jpg
convert -size 160x120 xc:'#c83232' -depth 8 -strip thumb-160x120.jpg
convert -size 160x160 xc:'#3232c8' -depth 8 -strip thumb-160x160.jpg
convert -size 1600x1200 xc:'#c83232' -depth 8 -strip -quality 70 preview-1600x1200.jpg
convert -size 2048x1536 xc:'#c83232' -depth 8 -strip -quality 70 preview-2048x1536.jpg
convert -size 1024x768 xc:'#c83232' -depth 8 -strip -quality 70 preview-1024x768.jpg
# A 3:2 picture in a 4:3 frame: 7 black rows at top and bottom, and uneven ones.
convert -size 160x106 xc:'#32c832' -background black -gravity center -extent 160x120 -strip bands-7.jpg
convert -size 160x107 xc:'#32c832' -background black -gravity north -splice 0x2 -gravity south -splice 0x11 \
  -strip bands-2-11.jpg
convert -size 160x120 gradient:red-blue -strip thumb-gradient.jpg

python3 - <<'PY'
import struct

def seg(marker, payload):
    return b'\xff' + bytes([marker]) + struct.pack('>H', len(payload) + 2) + payload

def ifd(entries, start, extra_at):
    """entries: list of (tag, type, count, value_bytes). Returns (ifd bytes, extra bytes)."""
    entries = sorted(entries)
    body = struct.pack('>H', len(entries))
    extra = b''
    data_at = extra_at
    for tag, typ, count, value in entries:
        if len(value) <= 4:
            body += struct.pack('>HHI', tag, typ, count) + value.ljust(4, b'\0')
        else:
            body += struct.pack('>HHII', tag, typ, count, data_at + len(extra))
            extra += value + (b'\0' if len(value) % 2 else b'')
    return body, extra

def ascii_entry(tag, text):
    raw = text.encode() + b'\0'
    return (tag, 2, len(raw), raw)

def exif(orientation=None, make=None, model=None, software=None, modify=None, original=None,
         thumb=None, thumb_orientation=None):
    ifd0 = []
    if orientation is not None: ifd0.append((0x0112, 3, 1, struct.pack('>H', orientation)))
    if make: ifd0.append(ascii_entry(0x010F, make))
    if model: ifd0.append(ascii_entry(0x0110, model))
    if software: ifd0.append(ascii_entry(0x0131, software))
    if modify: ifd0.append(ascii_entry(0x0132, modify))
    sub = [ascii_entry(0x9003, original)] if original else []
    # Sizes first, offsets second: the directories lie one after another.
    n0 = len(ifd0) + (1 if sub else 0)
    ifd0_at = 8
    ifd0_size = 2 + 12 * n0 + 4
    _, extra0 = ifd(ifd0 + ([(0x8769, 4, 1, b'\0\0\0\0')] if sub else []), ifd0_at, 0)
    sub_at = ifd0_at + ifd0_size + len(extra0)
    if sub:
        ifd0 = ifd0 + [(0x8769, 4, 1, struct.pack('>I', sub_at))]
    body0, extra0 = ifd(ifd0, ifd0_at, ifd0_at + ifd0_size)
    sub_size = (2 + 12 * len(sub) + 4) if sub else 0
    body_sub, extra_sub = ifd(sub, sub_at, sub_at + sub_size) if sub else (b'', b'')
    if sub: body_sub += b'\0\0\0\0'
    ifd1_at = sub_at + sub_size + len(extra_sub)
    tiff = b'MM\0\x2a' + struct.pack('>I', ifd0_at)
    if thumb is None:
        tiff += body0 + struct.pack('>I', 0) + extra0 + body_sub + extra_sub
    else:
        ifd1 = [(0x0201, 4, 1, b'\0\0\0\0'), (0x0202, 4, 1, struct.pack('>I', len(thumb)))]
        if thumb_orientation is not None: ifd1.append((0x0112, 3, 1, struct.pack('>H', thumb_orientation)))
        ifd1_size = 2 + 12 * len(ifd1) + 4
        thumb_at = ifd1_at + ifd1_size
        ifd1[0] = (0x0201, 4, 1, struct.pack('>I', thumb_at))
        body1, _ = ifd(ifd1, ifd1_at, ifd1_at + ifd1_size)
        tiff += body0 + struct.pack('>I', ifd1_at) + extra0 + body_sub + extra_sub + body1 + b'\0\0\0\0' + thumb
    return seg(0xE1, b'Exif\0\0' + tiff)

def mpf_payload(entries):
    """entries: list of (attribute, size, offset). Returns the MP block (from its byte-order mark)."""
    n = len(entries)
    index_at = 8
    index_size = 2 + 12 * 3 + 4
    list_at = index_at + index_size
    body = struct.pack('>H', 3)
    body += struct.pack('>HHI', 0xB000, 7, 4) + b'0100'
    body += struct.pack('>HHII', 0xB001, 4, 1, n)
    body += struct.pack('>HHII', 0xB002, 7, 16 * n, list_at)
    body += struct.pack('>I', 0)
    mp = b'MM\0\x2a' + struct.pack('>I', index_at) + body
    for attribute, size, offset in entries:
        mp += struct.pack('>III', attribute, size, offset) + b'\0\0\0\0'
    return mp

def body_of(name):
    data = open(name, 'rb').read()
    assert data[:2] == b'\xff\xd8'
    return data[2:]

def photo(name, base, segments=b'', previews=(), shift=0, extra_after_mpf=b'', tail=b''):
    """A photo with the given head segments and MPF previews appended after its end."""
    rest = body_of(base)
    if not previews:
        open(name, 'wb').write(b'\xff\xd8' + segments + rest)
        return
    # The MP block's length does not depend on the offsets, so lay it out twice.
    blobs = [open(p, 'rb').read() if isinstance(p, str) else p for p in previews]
    def build(offsets):
        entries = [(0x20030000, 0, 0)] + [(0x00010002, len(b), o) for b, o in zip(blobs, offsets)]
        return seg(0xE2, b'MPF\0' + mpf_payload(entries))
    app2 = build([0] * len(blobs))
    mp_at = 2 + len(segments) + 4 + 4
    at = 2 + len(segments) + len(app2) + len(extra_after_mpf) + len(rest)
    offsets = []
    for b in blobs:
        offsets.append(at - mp_at - shift)
        at += len(b)
    app2 = build(offsets)
    open(name, 'wb').write(b'\xff\xd8' + segments + app2 + extra_after_mpf + rest + b''.join(blobs) + tail)

thumb = open('thumb-160x120.jpg', 'rb').read()
unedited = dict(make='Canon', model='Canon EOS R5', software='Firmware Version 1.8.1',
                modify='2023:06:01 10:00:01', original='2023:06:01 10:00:00')
edited = dict(make='Canon', model='Canon EOS R5', software='Adobe Photoshop 25.0',
              modify='2023:06:01 10:00:01', original='2023:06:01 10:00:00')

photo('exif-o1.jpg', 'base-4000x3000.jpg', exif(orientation=1, thumb=thumb, **edited))
photo('exif-o6.jpg', 'base-4000x3000.jpg', exif(orientation=6, thumb=thumb, **edited))
photo('exif-o3-edited.jpg', 'base-4000x3000.jpg', exif(orientation=3, thumb=thumb, **edited))
photo('exif-o3-unedited.jpg', 'base-4000x3000.jpg', exif(orientation=3, thumb=thumb, **unedited))
photo('exif-o6-tagged8.jpg', 'base-4000x3000.jpg', exif(orientation=6, thumb=thumb, thumb_orientation=8, **edited))
square = open('thumb-160x160.jpg', 'rb').read()
photo('square-o8-edited.jpg', 'base-3000x3000.jpg', exif(orientation=8, thumb=square, **edited))
photo('square-o8-unedited.jpg', 'base-3000x3000.jpg', exif(orientation=8, thumb=square, **unedited))
photo('square-o1.jpg', 'base-3000x3000.jpg', exif(orientation=1, thumb=square, **edited))
photo('bands-7.jpg.photo.jpg', 'base-6000x4000.jpg', exif(orientation=1, thumb=open('bands-7.jpg', 'rb').read(), **edited))
photo('bands-2-11.jpg.photo.jpg', 'base-6000x4000.jpg', exif(orientation=1, thumb=open('bands-2-11.jpg', 'rb').read(), **edited))
photo('unbanded.jpg', 'base-6000x4000.jpg', exif(orientation=1, thumb=open('thumb-gradient.jpg', 'rb').read(), **edited))
photo('no-preview.jpg', 'base-4000x3000.jpg', exif(orientation=1, **edited))
photo('fill-bytes.jpg', 'base-4000x3000.jpg', b'\xff' * 250 + exif(orientation=1, thumb=thumb, **edited))
photo('mpf-1600.jpg', 'base-4000x3000.jpg', exif(orientation=1, **edited), previews=['preview-1600x1200.jpg'])
photo('mpf-2048.jpg', 'base-4000x3000.jpg', exif(orientation=1, **edited), previews=['preview-2048x1536.jpg'])
photo('mpf-1024.jpg', 'base-4000x3000.jpg', exif(orientation=1, **edited), previews=['preview-1024x768.jpg'])
# An index that forgot a segment of 1234 bytes written after it.
filler = seg(0xE3, b'\0' * 1230)
assert len(filler) == 1234
photo('mpf-displaced.jpg', 'base-4000x3000.jpg', exif(orientation=1, **edited),
      previews=['preview-1600x1200.jpg'], shift=1234, extra_after_mpf=filler)
# Two segments of 100 bytes, and a preview that also starts and ends like a
# JPEG 100 bytes further on: the run sums 100 and 200 both fit, so none is used.
twin = seg(0xE4, b'\0' * 96)
inner = bytearray(b'\0' * 200)
inner[94:96] = b'\xff\xd8'
tricky = b'\xff\xd8' + seg(0xEF, bytes(inner)) + body_of('preview-1600x1200.jpg')
photo('mpf-ambiguous.jpg', 'base-4000x3000.jpg', exif(orientation=1, **edited),
      previews=[tricky], shift=100, extra_after_mpf=twin + twin, tail=b'\0' * 98 + b'\xff\xd9')
gain = body_of('preview-1024x768.jpg')
gain = b'\xff\xd8' + seg(0xE2, b'urn:iso:std:iso:ts:21496:-1\0' + b'\0' * 8) + gain
photo('mpf-gainmap.jpg', 'base-4000x3000.jpg', exif(orientation=1, **edited), previews=[gain])
big = b'\xff\xd8' + b'\0' * (33554432 - 2)
photo('mpf-too-large.jpg', 'base-4000x3000.jpg', exif(orientation=1, **edited), previews=[big])
PY
rm -f base-*.jpg

# HEIC photos: with the thumbnail heif-enc writes, and without.
convert -size 4032x3024 xc:'#c87832' -depth 8 heic-source.png
heif-enc -q 60 -t 320 -o photo-thumb.heic heic-source.png >/dev/null
heif-enc -q 60 -o photo-plain.heic heic-source.png >/dev/null
rm heic-source.png

# Other pictures, a document, a movie and audio.
convert -size 640x480 gradient:red-blue -depth 8 plain.jpg
convert -size 320x200 xc:green -depth 8 plain.png
convert -size 300x100 xc:orange -depth 8 -compress none scan.tif
convert -delay 20 -size 40x30 xc:red xc:green -loop 0 spin.gif
convert -size 200x150 xc:purple web.webp
python3 - <<'PY'
content = b'0 0 0 rg 20 20 160 60 re f'
objects = [b'<</Type /Catalog /Pages 2 0 R>>', b'<</Type /Pages /Kids [3 0 R] /Count 1>>',
           b'<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R>>',
           b'<</Length %d>>\nstream\n' % len(content) + content + b'\nendstream']
out, offsets = b'%PDF-1.4\n', []
for number, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += b'%d 0 obj\n' % number + body + b'\nendobj\n'
xref = len(out)
out += b'xref\n0 %d\n0000000000 65535 f \n' % (len(objects) + 1)
out += b''.join(b'%010d 00000 n \n' % o for o in offsets)
out += b'trailer\n<</Size %d /Root 1 0 R>>\nstartxref\n%d\n%%%%EOF\n' % (len(objects) + 1, xref)
open('page.pdf', 'wb').write(out)
PY
ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 4 -c:v mpeg4 -pix_fmt yuv420p clip.mp4
ffmpeg -v error -y -i clip.mp4 -c copy -metadata:s:v:0 rotate=90 turned.mp4
ffmpeg -v error -y -ss 0.4 -i turned.mp4 -frames:v 1 turned-poster.png
ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 60 -c:v mpeg4 long.mp4
convert -size 64x64 xc:red cover.jpg
ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100 -i cover.jpg -t 1 -map 0:a -map 1 \
  -c:a libmp3lame -c:v copy -id3v2_version 3 -disposition:v attached_pic song.mp3
ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100 -t 1 -c:a libmp3lame bare.mp3

# 3D-print files.
python3 - <<'PY'
import base64, struct, zipfile
import subprocess
def picture(size, fmt):
    return subprocess.run(['convert', '-size', size, 'xc:teal', fmt + ':-'], check=True, capture_output=True).stdout
with zipfile.ZipFile('model.3mf', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', '<?xml version="1.0"?><Types/>')
    z.writestr('_rels/.rels', '<Relationships><Relationship Target="/Metadata/thumbnail.png" Id="r1" '
               'Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail"/>'
               '</Relationships>')
    z.writestr('Metadata/thumbnail.png', picture('128x96', 'png'))
with zipfile.ZipFile('scan-only.3mf', 'w', zipfile.ZIP_STORED) as z:
    z.writestr('3D/3dmodel.model', '<model/>')
    z.writestr('metadata/Plate_3.PNG', picture('64x64', 'png'))
def block(tag, size, data):
    text = base64.b64encode(data).decode()
    lines = ['; %s begin %s %d' % (tag, size, len(text))]
    lines += ['; ' + text[i:i + 78] for i in range(0, len(text), 78)]
    lines += ['; %s end' % tag]
    return '\n'.join(lines) + '\n'
small, large = picture('16x16', 'png'), picture('300x300', 'png')
jpeg300 = picture('300x300', 'jpg')
gcode = ('; generated\n' + block('thumbnail', '16x16', small) + block('thumbnail_JPG', '300x300', jpeg300)
         + block('thumbnail', '300x300', large) + block('thumbnail_QOI', '400x400', large) + 'G28\n')
open('print.gcode', 'w').write(gcode)
open('print-crlf.gcode', 'w', newline='').write(gcode.replace('\n', '\r\n'))
def bblock(typ, params, data, compression=0):
    return struct.pack('<HHI', typ, compression, len(data)) + params + data + b'\0\0\0\0'
b = b'GCDE' + struct.pack('<IH', 1, 1)
b += bblock(5, struct.pack('<HHH', 0, 16, 16), picture('16x16', 'png'))
b += bblock(5, struct.pack('<HHH', 2, 300, 300), b'qoif' + b'\0' * 40)
b += bblock(5, struct.pack('<HHH', 1, 220, 124), picture('220x124', 'jpg'))
b += bblock(1, b'\0\0', b'G28\n')
open('print.bgcode', 'wb').write(b)
PY

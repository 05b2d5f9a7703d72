#!/usr/bin/env bash
# Makes the media files the item-details tests read, into the folder given:
# pictures (JPEG with EXIF, GPS, IPTC and XMP; HEIC with and without extension;
# PNG, TIFF, GIF, WebP; a TIFF-based RAW with its sidecar), movies with QuickTime
# dates and position, audio with tags and cover art, a PDF and 3D models (STL, 3MF).
# Uses only Debian's packaged tools (scripts/install-deps.sh installs them).
set -euo pipefail
out=${1:?folder for the fixtures}
mkdir -p "$out"
cd "$out"
for tool in convert exiftool heif-enc ffmpeg qpdf python3; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 2; }
done
et() { exiftool -q -q -overwrite_original "$@"; }

# Pictures.
convert -size 640x480 gradient:red-blue -depth 8 photo.jpg
et -Make=FixtureCam -Model=FC-1 -Software=FixtureSoft -LensModel="FX 35mm" -ISO=200 -FNumber=2.8 \
  -ExposureTime=1/125 -FocalLength=35 -FocalLengthIn35mmFormat=50 -ExposureProgram#=2 -MeteringMode#=5 \
  -ExifIFD:Flash#=16 -WhiteBalance#=0 -ExposureCompensation=-0.7 -SensingMethod#=2 -LensSerialNumber=L456 -ExifIFD:SerialNumber=B123 -Orientation#=6 -XResolution=300 -YResolution=300 -ResolutionUnit=inches \
  -DateTimeOriginal="2023:05:06 07:08:09" -OffsetTimeOriginal=+02:00 -SubSecTimeOriginal=12 \
  -GPSLatitude=48.1 -GPSLatitudeRef=S -GPSLongitude=11.5 -GPSLongitudeRef=E -GPSAltitude=12 \
  -GPSAltitudeRef#=1 -GPSImgDirection=123.5 -GPSImgDirectionRef=T -GPSSpeed=10 -GPSSpeedRef=N \
  -GPSDateStamp=2023:05:06 -GPSTimeStamp=05:08:09.5 \
  -IPTC:ObjectName="IIM title" -IPTC:Keywords=a -IPTC:Keywords=b -IPTC:Caption-Abstract="IIM caption" \
  -IPTC:City=Lyon -IPTC:Category=SPO -IPTC:By-line="Ann Author" \
  -XMP-dc:Subject=c -XMP-dc:Title="XMP title" -XMP-photoshop:Credit="Fixture Credit" \
  -XMP-photoshop:Category=Sports -XMP-xmp:Rating=4 -XMP-xmp:Label=Red \
  -XMP-iptcExt:PersonInImage=Carl -XMP-iptcCore:Location="Old Town" \
  -XMP-iptcCore:CreatorCity=Paris -XMP-xmp:MetadataDate="2023-05-06T07:08:09+02:00" photo.jpg

convert -size 320x200 xc:green -depth 8 plain.png
et -XMP-dc:Title="PNG title" -XMP-dc:Subject=leaf plain.png
convert -size 300x100 xc:orange -depth 8 -compress none scan.tif
et -Make=ScanCo -Model=S-1 -Artist=Someone -Copyright="(c) Fixture" scan.tif
convert -delay 20 -size 40x30 xc:red xc:green xc:blue xc:yellow xc:black -loop 0 spin.gif
convert -size 200x150 xc:purple web.webp
et -XMP-dc:Title="WebP title" web.webp

# heif-enc carries the EXIF and XMP of its JPEG source into the HEIC file.
convert -size 256x128 gradient:white-black -depth 8 heic-source.jpg
et -Make=HeifCam -Model=H-2 -DateTimeOriginal="2022:01:02 03:04:05" -OffsetTimeOriginal=-05:00 \
  -XMP-dc:Title="HEIC title" heic-source.jpg
heif-enc -q 50 -o photo.heic heic-source.jpg >/dev/null
cp photo.heic heicnoext
rm heic-source.jpg

# A TIFF-based RAW file and its sidecar.
convert -size 120x80 xc:gray -depth 8 -compress none tiff:camera.nef
et -Make=RawCam -Model=R-1 -DateTimeOriginal="2021:07:08 09:10:11" -XMP-xmp:Label=Blue camera.nef
cat >camera.xmp <<'XMP'
<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmp:Label="Red" xmp:Rating="3"><dc:subject><rdf:Bag><rdf:li>sidecar</rdf:li></rdf:Bag></dc:subject>
</rdf:Description></rdf:RDF></x:xmpmeta>
XMP

# Movies.
ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 \
  -t 1 -c:v mpeg4 -c:a aac -metadata creation_time=2023-05-06T05:08:09Z movie.mov
et -Keys:Make=MovieCam -Keys:Model=M-3 -Keys:GPSCoordinates="48.1, 11.5, 30" movie.mov
ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=30 -t 1 -c:v mpeg4 \
  -metadata creation_time=2022-02-03T04:05:06Z clip.mp4

# Audio with tags and cover art.
convert -size 64x64 xc:red cover.jpg
ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100 -i cover.jpg -t 2 -map 0:a -map 1 \
  -c:a libmp3lame -c:v copy -id3v2_version 3 -metadata title="MP3 Song" -metadata artist="MP3 Artist" \
  -metadata album="MP3 Album" -metadata track=3/12 -metadata genre="(17)" \
  -metadata:s:v title="Album cover" -metadata:s:v comment="Cover (front)" song.mp3
ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100 -i cover.jpg -t 2 -map 0:a -map 1 \
  -c:a aac -c:v copy -disposition:v attached_pic -metadata title="M4A Song" -metadata artist="M4A Artist" \
  -metadata album="M4A Album" -metadata track=5/9 -metadata genre=Jazz song.m4a
ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100 -i cover.jpg -t 2 -map 0:a -map 1 \
  -c:a flac -c:v copy -disposition:v attached_pic -metadata title="FLAC Song" -metadata artist="FLAC Artist" \
  -metadata album="FLAC Album" -metadata TRACKNUMBER=7 -metadata TRACKTOTAL=10 -metadata genre=Rock song.flac

# A document and 3D models.
# A one-page PDF written by hand; qpdf checks it.
python3 - <<'PY'
objects = [b'<</Type /Catalog /Pages 2 0 R>>', b'<</Type /Pages /Kids [3 0 R] /Count 1>>',
           b'<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 100]>>']
out, offsets = b'%PDF-1.4\n', []
for number, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += b'%d 0 obj\n' % number + body + b'\nendobj\n'
xref = len(out)
out += b'xref\n0 %d\n0000000000 65535 f \n' % (len(objects) + 1)
out += b''.join(b'%010d 00000 n \n' % o for o in offsets)
out += b'trailer\n<</Size %d /Root 1 0 R>>\nstartxref\n%d\n%%%%EOF\n' % (len(objects) + 1, xref)
open('plain.pdf', 'wb').write(out)
PY
qpdf --check plain.pdf >/dev/null
et -PDF:Title="PDF title" -PDF:Author="Pat Writer" -PDF:Subject="PDF subject" -PDF:Keywords="one; two" \
  -PDF:CreateDate="2020:03:04 05:06:07+01:00" plain.pdf
python3 - <<'PY'
import zipfile
open('model.stl', 'w').write('solid cube\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n'
                              'vertex 0 1 0\nendloop\nendfacet\nendsolid cube\n')
with zipfile.ZipFile('model.3mf', 'w') as z:
    z.writestr('[Content_Types].xml', '<?xml version="1.0"?><Types/>')
    z.writestr('3D/3dmodel.model', '<?xml version="1.0"?><model unit="millimeter"/>')
PY

#!/usr/bin/python3
"""Writes a large catalog.plist with Python's plistlib, as another writer of the format would.

Usage: make-large-catalog.py OUTPUT [ITEMS] [--unknown]   (ITEMS defaults to 100000)

Each item is a camera photo with the facts a real catalog holds: file facts, the
usual camera and picture details, a position for half of them, keywords for
some, a file identity and stamp, and a label and rating for a tenth. With
--unknown, the file also holds keys a later version would write: one at the top
and one in each item.
"""
import datetime
import plistlib
import random
import sys
import uuid

LISTS = ['keywords', 'creator', 'people', 'supplementalCategories', 'scenes', 'subjectCodes']
CAMERAS = [('Canon', 'Canon EOS R5', 'RF24-105mm F4 L IS USM'),
           ('NIKON CORPORATION', 'NIKON Z 6_2', 'NIKKOR Z 24-70mm f/4 S'),
           ('SONY', 'ILCE-7M3', 'FE 35mm F1.8'),
           ('FUJIFILM', 'X-T4', 'XF16-80mmF4 R OIS WR'),
           ('Apple', 'iPhone 13 Pro', 'iPhone 13 Pro back triple camera 5.7mm f/1.5')]
KEYWORDS = ['holiday', 'family', 'sea', 'mountains', 'city', 'night', 'portrait', 'birthday', 'garden', 'snow']


def item(n, rng, unknown):
    make, model, lens = CAMERAS[n % len(CAMERAS)]
    taken = datetime.datetime(2015, 1, 1) + datetime.timedelta(seconds=rng.randrange(300_000_000))
    width, height = rng.choice([(6000, 4000), (8192, 5464), (4032, 3024), (6240, 4160)])
    size = rng.randrange(2_000_000, 25_000_000)
    extended = {key: [] for key in LISTS}
    extended.update({
        'make': make, 'model': model, 'lens': lens,
        'iso': rng.choice([100, 200, 400, 800, 1600, 3200]),
        'aperture': rng.choice([1.8, 2.8, 4.0, 5.6, 8.0, 11.0]),
        'shutter': rng.choice([1 / 30, 1 / 60, 1 / 125, 1 / 250, 1 / 1000]),
        'focalLength': rng.choice([24.0, 35.0, 50.0, 70.0, 105.0]),
        'focalLength35mm': rng.choice([24, 35, 50, 70, 105]),
        'captureDate': taken,
        'captureClock': taken.strftime('%Y:%m:%d %H:%M:%S'),
        'captureOffset': rng.choice(['+01:00', '+02:00', '-05:00', '+09:00']),
        'captureSource': 'exif',
        'colorProfile': rng.choice(['sRGB IEC61966-2.1', 'Adobe RGB (1998)', 'Display P3']),
        'bitDepth': 8,
        'dpi': rng.choice([72, 240, 300]),
        'orientation': rng.choice([1, 1, 1, 6, 8]),
    })
    if n % 2 == 0:
        extended.update({'latitude': rng.uniform(-60, 70), 'longitude': rng.uniform(-180, 180),
                         'altitude': rng.uniform(0, 3000)})
    if n % 3 == 0:
        extended['keywords'] = rng.sample(KEYWORDS, rng.randrange(1, 4))
    folder = '/home/user/Pictures/%d/%02d' % (taken.year, taken.month)
    record = {
        'id': str(uuid.UUID(int=rng.getrandbits(128), version=4)).upper(),
        'path': '%s/IMG_%05d.JPG' % (folder, n),
        'metadata': {
            'sizeBytes': size,
            'created': taken,
            'modified': taken + datetime.timedelta(seconds=rng.randrange(1000)),
            'typeDescription': 'JPEG image',
            'pixelWidth': width,
            'pixelHeight': height,
            'contentTypeID': 'public.jpeg',
            'extendedMetadata': extended,
        },
        'identity': {'volumeID': '6f1c2d3e-aaaa-bbbb-cccc-0123456789ab', 'fileID': 1_000_000 + n},
        'fileStamp': {'modified': taken.timestamp() + 0.123456789, 'size': size},
    }
    if unknown:
        record['laterField'] = {'score': n % 7, 'note': 'kept by later versions'}
    if n % 10 == 0:
        record['label'] = rng.randrange(1, 10)
        record['editedRating'] = rng.randrange(0, 6)
    return record


def main():
    arguments = [a for a in sys.argv[1:] if a != '--unknown']
    unknown = '--unknown' in sys.argv[1:]
    if not arguments:
        sys.exit(__doc__)
    count = int(arguments[1]) if len(arguments) > 1 else 100_000
    rng = random.Random(20240601)
    root = {
        'schemaVersion': 10,
        'formatVersion': 1,
        'catalogID': 'F3B1C2D4-1111-4222-8333-944455556666',
        'sortFieldRaw': 'name',
        'sortAscending': True,
        'viewModeRaw': 'thumbnails',
        'thumbnailSize': 160.0,
        'windowFrame': [100.0, 100.0, 1400.0, 900.0],
        'accessRoots': [{'bookmark': b'bookmark', 'path': '/home/user/Pictures'}],
        'tiles': [item(n, rng, unknown) for n in range(count)],
    }
    if unknown:
        root['laterSetting'] = 'kept by later versions'
    with open(arguments[0], 'wb') as f:
        f.write(plistlib.dumps(root, fmt=plistlib.FMT_BINARY, sort_keys=False))


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""Writes the seed inputs of the library records fuzz target.

Run with Debian's /usr/bin/python3; the seeds land in fuzz/seeds/library_records/.
"""
import datetime
import os
import plistlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'fuzz', 'seeds', 'library_records')
LISTS = ['keywords', 'creator', 'people', 'supplementalCategories', 'scenes', 'subjectCodes']


def empty_extended():
    return {key: [] for key in LISTS}


def full_extended():
    record = empty_extended()
    record.update({
        'make': 'Maker', 'model': 'Model', 'iso': 200, 'aperture': 2.8, 'shutter': 0.004,
        'captureDate': datetime.datetime(2021, 5, 4, 12, 30, 15),
        'captureClock': '2021:05:04 14:30:15', 'captureOffset': '+02:00',
        'rawDates': {'EXIF:DateTimeOriginal': '2021:05:04 14:30:15', 'MakerNotes:TimeZone': '+02:00'},
        'captureDatesVersion': 1, 'videoPlayable': True, 'orientation': 6,
        'latitude': 48.137, 'longitude': 11.575, 'altitude': -3.5, 'gpsAltitudeRefPresent': True,
        'gpsTimestamp': datetime.datetime(2021, 5, 4, 12, 30, 14), 'caption': 'Cafe\u0301',
        'keywords': ['sea', 'sun'], 'people': ['Ann'], 'rating': 4,
        'metadataDate': datetime.datetime(2022, 1, 1),
        'locationCreatedEntries': ['Munich, Germany'],
        'locationShown': [{'city': 'Munich', 'countryCode': 'DE', 'origin': 0}, {}],
        'gpsTrustChoice': 'follow', 'gpsManual': True,
    })
    return record


def asset(extended=None):
    record = {'sizeBytes': 123456, 'typeDescription': 'JPEG image', 'pixelWidth': 4000, 'pixelHeight': 3000}
    if extended is not None:
        record['extendedMetadata'] = extended
    return record


def seeds():
    yield 'asset-minimal', asset()
    yield 'asset-full', dict(asset(full_extended()), created=datetime.datetime(2020, 2, 2),
                             modifiedFraction='50', detailsPending=True, xmpPacketBytes=2048)
    yield 'extended-empty', empty_extended()
    yield 'extended-full', full_extended()
    yield 'extended-wrong-type', dict(empty_extended(), latitude='48.1')
    yield 'place', {'city': 'Lyon', 'provinceState': 'Rh\u00f4ne', 'origin': 3}
    yield 'stamp', {'modified': 1700000000.25, 'size': 4096}
    yield 'identity', {'volumeID': '0A1B2C3D-0000-4000-8000-00000000000F', 'fileID': 2**64 - 1}
    yield 'tile', {'id': 'X', 'metadata': asset(empty_extended()),
                   'identity': {'volumeID': 'V', 'fileID': 7}}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, value in seeds():
        with open(os.path.join(OUT, name + '.bplist'), 'wb') as f:
            f.write(plistlib.dumps(value, fmt=plistlib.FMT_BINARY, sort_keys=True))


if __name__ == '__main__':
    main()

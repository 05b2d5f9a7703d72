#!/usr/bin/python3
"""Writes the seed inputs of the catalog.plist fuzz target.

Run with Debian's /usr/bin/python3; the seeds land in fuzz/seeds/catalog_plist/ and, the same
ones, in fuzz/seeds/catalog_codec/ (the direct reader compared with the generic one).
"""
import datetime
import os
import plistlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTS = [os.path.join(ROOT, 'fuzz', 'seeds', name) for name in ('catalog_plist', 'catalog_codec')]
LISTS = ['keywords', 'creator', 'people', 'supplementalCategories', 'scenes', 'subjectCodes']


def tile(n, **extra):
    record = {'id': '%08X-0000-4000-8000-000000000000' % n, 'path': '/photos/%d.jpg' % n}
    record.update(extra)
    return record


def catalog(**extra):
    record = {'schemaVersion': 10, 'sortAscending': True, 'viewModeRaw': 'thumbnails', 'formatVersion': 1,
              'tiles': []}
    record.update(extra)
    return record


def seeds():
    extended = {key: [] for key in LISTS}
    extended.update({'keywords': ['sea'], 'title': 'T', 'futureTag': 1})
    metadata = {'sizeBytes': 10, 'typeDescription': 'JPEG image', 'pixelWidth': 4, 'pixelHeight': 3,
                'extendedMetadata': extended, 'created': datetime.datetime(2020, 1, 1)}
    yield 'empty', catalog()
    yield 'full', catalog(
        accessRoots=[{'bookmark': b'bm', 'path': '/photos', 'futureRoot': 1}],
        tiles=[tile(1, metadata=metadata, identity={'volumeID': 'v', 'fileID': 5}, label=3, needsEmbed=True,
                    pendingEmbedFields=['label', 'futureField'], editedRating=4, editedCaption='c',
                    editedFields={'title': 't', 'futureField': 'f'},
                    editedLocationShown=[{'city': 'Oslo', 'origin': 0, 'future': 2}, {'city': 'Oslo'}],
                    editedListFields={'keywords': ['k']}, fileStamp={'modified': 1.5, 'size': 10},
                    editedOrientation=6, noPicture={'modified': 2.5, 'size': 11}, sharpenPreview=True,
                    addStopped=True, contentType='jpeg', futureTile='x'),
               tile(2, mediaKind='video', hidden=True, relocationDeclined=True)],
        sortFieldRaw='name', lastSortFieldRaw='size', lastSortAscending=False, viewModeRaw='list',
        windowFrame=[1.0, 2.0, 3.0, 4.0], windowDisplayUUID='D', windowDisplayFrame=[0.0, 0.0, 10.0, 10.0],
        thumbnailSize=300.0, listSizeRaw='large', listColumns=[{'id': 'name', 'width': 100.0}],
        infoPaneWidth=290.0, infoPaneTabOffset=10.0, infoPaneExpandedSections=['File'], catalogID='C',
        tileDetails=1, tileTextSizeRaw='small', skippedFiles=['a'], skippedAlertOff=True,
        unreadAlertOffAt=1.0e9, leftOutFiles=['/b'], hiddenLabelClasses=[0, 2],
        unfinishedAdd={'sources': [{'path': '/in', 'bookmark': b'b', 'isFolder': True, 'done': False}],
                       'added': 1, 'total': 2, 'started': datetime.datetime(2024, 1, 1),
                       'updated': datetime.datetime(2024, 1, 2)},
        futureTop={'nested': [1, 'two', b'3']})
    yield 'newer', catalog(formatVersion=2, futureKey=[{'id': 'x', 'v': 1}])
    yield 'older', {'schemaVersion': 9, 'sortAscending': True, 'viewModeRaw': 'list'}
    yield 'damaged', catalog(tiles=[{'id': 'x'}])
    known = {key: [] for key in LISTS}
    known.update({'make': 'M', 'iso': 100, 'aperture': 2, 'rawDates': {'Any': 'x'},
                  'locationShown': [{'city': 'Oslo', 'origin': 1}]})
    yield 'known', catalog(
        accessRoots=[{'bookmark': b'bm', 'path': '/photos'}],
        tiles=[tile(1, metadata=dict(metadata, extendedMetadata=known), identity={'volumeID': 'v', 'fileID': 5},
                    pendingEmbedFields=['label'], editedFields={'title': 't'}, editedListFields={'keywords': []},
                    editedLocationShown=[{'city': 'Oslo'}], fileStamp={'modified': 1, 'size': 10}),
               tile(2, mediaKind='video', hidden=True)],
        listColumns=[{'id': 'name', 'width': 100.0}],
        unfinishedAdd={'sources': [{'path': '/in', 'isFolder': False}], 'added': 1,
                       'started': datetime.datetime(2024, 1, 1)})


def main():
    for out in OUTS:
        os.makedirs(out, exist_ok=True)
        for name, value in seeds():
            with open(os.path.join(out, name + '.bplist'), 'wb') as f:
                f.write(plistlib.dumps(value, fmt=plistlib.FMT_BINARY))
        with open(os.path.join(out, 'xml.plist'), 'wb') as f:
            f.write(plistlib.dumps(catalog(), fmt=plistlib.FMT_XML))


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""Writes the seed inputs of the boundary-map fuzz targets: zip_archive,
shapefile and timezone_map (the maps made from the seed shapefiles by the
map tool).

    /usr/bin/python3 scripts/make-boundary-seeds.py <build>/tools/vt-timezone-map

Needs Debian's python3-pyshp.
"""
import io
import math
import os
import struct
import subprocess
import sys
import tempfile
import zipfile

import shapefile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEEDS = os.path.join(ROOT, 'fuzz', 'seeds')


def rect(lat0, lon0, lat1, lon1):
    """Clockwise in (lon, lat), as shapefile outer rings are."""
    return [[lon0, lat0], [lon0, lat1], [lon1, lat1], [lon1, lat0], [lon0, lat0]]


def shapes(records, shape_type=shapefile.POLYGON):
    """(shp, dbf) bytes of records given as (tzid, rings or None)."""
    shp, shx, dbf = io.BytesIO(), io.BytesIO(), io.BytesIO()
    w = shapefile.Writer(shp=shp, shx=shx, dbf=dbf, shapeType=shape_type)
    w.field('TZID', 'C', size=40)
    for tzid, rings in records:
        if rings is None:
            w.null()
        elif shape_type == shapefile.POLYGONZ:
            w.polyz([[p + [0.0] for p in r] for r in rings])
        else:
            w.poly(rings)
        w.record(tzid)
    w.close()
    return shp.getvalue(), dbf.getvalue()


def shared_border():
    border = [[15 + 0.3 * math.sin(i * 0.7), 10 + 0.1 * i] for i in range(41)]
    west = [[10, 10], [10, 14]] + border[::-1] + [[10, 10]]
    east = border + [[25, 14], [25, 10], border[0]]
    return [('Europe/Madrid', [west]), ('Europe/Lisbon', [east])]


SHAPEFILES = {
    'square': [('Europe/Paris', [rect(40, 1, 50, 5)])],
    'hole-and-island': [('Europe/Rome', [rect(10, 10, 20, 20), rect(12, 12, 14, 14)[::-1], rect(22, 10, 23, 11)]),
                        ('Europe/Vatican', [rect(12, 12, 14, 14)])],
    'null-record': [('UTC', [rect(1, 1, 2, 2)]), ('Etc/GMT+1', None), ('America/Argentina/Buenos_Aires',
                                                                      [rect(-36, -60, -34, -58)])],
    'shared-border': shared_border(),
    'limits': [('Etc/UTC', [rect(-90, -180, 90, 180)])],
}


def write(folder, name, data):
    os.makedirs(os.path.join(SEEDS, folder), exist_ok=True)
    with open(os.path.join(SEEDS, folder, name), 'wb') as f:
        f.write(data)


def zipped(entries, comment=b''):
    out = io.BytesIO()
    with zipfile.ZipFile(out, 'w') as z:
        for name, data, method in entries:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = method
            z.writestr(info, data)
        z.comment = comment
    return out.getvalue()


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        for name, records in SHAPEFILES.items():
            shp, dbf = shapes(records)
            write('shapefile', name + '.bin', struct.pack('<I', len(shp)) + shp + dbf)
            archive = zipped([(name + '.shp', shp, zipfile.ZIP_DEFLATED), (name + '.dbf', dbf, zipfile.ZIP_STORED)])
            write('zip_archive', name + '.zip', archive)
            path = os.path.join(tmp, name + '.zip')
            with open(path, 'wb') as f:
                f.write(archive)
            subprocess.run([tool, 'build', path, os.path.join(tmp, name + '.bin')], check=True,
                           stdout=subprocess.DEVNULL)
            with open(os.path.join(tmp, name + '.bin'), 'rb') as f:
                write('timezone_map', name + '.bin', f.read())
        shp, dbf = shapes(SHAPEFILES['square'], shapefile.POLYGONZ)
        write('shapefile', 'polygon-z.bin', struct.pack('<I', len(shp)) + shp + dbf)
    write('zip_archive', 'comment-and-empty.zip',
          zipped([('empty', b'', zipfile.ZIP_STORED), ('empty-deflated', b'', zipfile.ZIP_DEFLATED),
                  ('dir/text.txt', b'zone ' * 200, zipfile.ZIP_DEFLATED)], b'a comment'))


if __name__ == '__main__':
    main()

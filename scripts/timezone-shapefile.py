#!/usr/bin/python3
"""Turns the time-zone boundaries carried by the npm package geo-tz into a
zipped shapefile with a "tzid" column, the input of the map builder.

    /usr/bin/python3 scripts/timezone-shapefile.py <geo-tz data folder> <out.zip> [<places.json>]

The package keeps timezone-boundary-builder's "timezones" product cut into the
cells of a quadtree: a cell is either a list of zones that cover it whole or a
geobuf feature collection of the zone polygons clipped to it. Every cell
becomes rings of its zones; one shapefile record per zone holds all of them.
Cells the package leaves out are open sea, where the product has no zone.

With a third argument it also writes the sample places: for each zone, the
centre of the first cell that the zone covers whole (far from any border).
Needs Debian's python3-pyshp.
"""
import io
import json
import os
import struct
import sys
import zipfile

import shapefile

PRODUCT = 'timezones.geojson'


def varint(buf, pos):
    value = 0
    shift = 0
    while True:
        byte = buf[pos]
        pos += 1
        value |= (byte & 0x7F) << shift
        if byte < 0x80:
            return value, pos
        shift += 7


def fields(buf, start, end):
    """Yields (field number, wire type, value) of one protobuf message."""
    pos = start
    while pos < end:
        key, pos = varint(buf, pos)
        number, wire = key >> 3, key & 7
        if wire == 0:
            value, pos = varint(buf, pos)
        elif wire == 1:
            value = buf[pos:pos + 8]
            pos += 8
        elif wire == 2:
            length, pos = varint(buf, pos)
            value = (pos, pos + length)
            pos += length
        elif wire == 5:
            value = buf[pos:pos + 4]
            pos += 4
        else:
            raise ValueError('unknown wire type %d' % wire)
        yield number, wire, value


def packed(buf, span, signed):
    pos, end = span
    out = []
    while pos < end:
        v, pos = varint(buf, pos)
        out.append((v >> 1) ^ -(v & 1) if signed else v)
    return out


def text(buf, span):
    return bytes(buf[span[0]:span[1]]).decode('utf-8')


def decode_geometry(buf, span, dim, scale):
    """Polygons of a geobuf geometry as lists of rings of (lon, lat)."""
    kind, lengths, coords = 0, None, []
    for number, _, value in fields(buf, *span):
        if number == 1:
            kind = value
        elif number == 2:
            lengths = packed(buf, value, False)
        elif number == 3:
            coords = packed(buf, value, True)
        elif number == 4:
            raise ValueError('geometry collections are not expected here')

    def ring(count, at):
        sums = [0] * dim
        points = []
        for i in range(count):
            for j in range(dim):
                sums[j] += coords[at + i * dim + j]
            points.append((sums[0] / scale, sums[1] / scale))
        points.append(points[0])
        return points

    if kind == 4:  # Polygon: lengths only when it has several rings
        counts = lengths if lengths else [len(coords) // dim]
        rings, at = [], 0
        for count in counts:
            rings.append(ring(count, at))
            at += count * dim
        return [rings]
    if kind == 5:  # MultiPolygon: polygon count, then per polygon its ring count and ring lengths
        if not lengths:
            return [[ring(len(coords) // dim, 0)]]
        polygons, at, k = [], 0, 1
        for _ in range(lengths[0]):
            rings = []
            ring_count = lengths[k]
            k += 1
            for _ in range(ring_count):
                rings.append(ring(lengths[k], at))
                at += lengths[k] * dim
                k += 1
            polygons.append(rings)
        return polygons
    raise ValueError('geometry type %d is not a polygon' % kind)


def decode_cell(buf):
    """(tzid, polygons) of each feature of one geobuf feature collection."""
    keys, dim, precision, collection = [], 2, 6, None
    for number, _, value in fields(buf, 0, len(buf)):
        if number == 1:
            keys.append(text(buf, value))
        elif number == 2:
            dim = value
        elif number == 3:
            precision = value
        elif number == 4:
            collection = value
    if collection is None:
        raise ValueError('a cell without a feature collection')
    scale = 10.0 ** precision
    out = []
    for number, _, feature in fields(buf, *collection):
        if number != 1:
            continue
        geometry, values, props = None, [], []
        for fnum, _, fval in fields(buf, *feature):
            if fnum == 1:
                geometry = fval
            elif fnum == 13:
                for vnum, _, vval in fields(buf, *fval):
                    if vnum == 1:
                        values.append(text(buf, vval))
            elif fnum == 14:
                props = packed(buf, fval, False)
        tzid = None
        for i in range(0, len(props), 2):
            if keys[props[i]] == 'tzid':
                tzid = values[props[i + 1]]
        if tzid is None or geometry is None:
            raise ValueError('a feature without tzid or geometry')
        out.append((tzid, decode_geometry(buf, geometry, dim, scale)))
    return out


def signed_area(ring):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(ring, ring[1:])) / 2


def oriented(rings):
    """Outer ring clockwise, holes counter-clockwise, as shapefiles have them."""
    out = []
    for k, ring in enumerate(rings):
        area = signed_area(ring)
        if area == 0:
            continue
        clockwise = area < 0
        want_clockwise = k == 0
        out.append(ring if clockwise == want_clockwise else ring[::-1])
    return out


def cells(node, path, box):
    """Walks the quadtree like the package's own lookup, with its exact cell bounds."""
    top, bottom, left, right = box
    mid_lat, mid_lon = (top + bottom) / 2, (left + right) / 2
    if not path:
        mid_lat, mid_lon = 0.0, 0.0
    for key in 'abcd':
        child = node.get(key)
        if child is None:
            continue
        if key == 'a':
            sub = (top, mid_lat, mid_lon, right)
        elif key == 'b':
            sub = (top, mid_lat, left, mid_lon)
        elif key == 'c':
            sub = (mid_lat, bottom, left, mid_lon)
        else:
            sub = (mid_lat, bottom, mid_lon, right)
        if isinstance(child, list):
            yield path + key, sub, child
        elif 'pos' in child:
            yield path + key, sub, child
        else:
            yield from cells(child, path + key, sub)


def main():
    data_folder, out_zip = sys.argv[1], sys.argv[2]
    places_path = sys.argv[3] if len(sys.argv) > 3 else None
    with open(os.path.join(data_folder, PRODUCT + '.index.json'), encoding='utf-8') as f:
        index = json.load(f)
    with open(os.path.join(data_folder, PRODUCT + '.geo.dat'), 'rb') as f:
        dat = memoryview(f.read())
    names = index['timezones']
    rings_of = {name: [] for name in names}
    whole_cell = {}
    for path, (top, bottom, left, right), cell in cells(index['lookup'], '', (89.9999, -89.9999, -179.9999, 179.9999)):
        if isinstance(cell, list):
            square = [(left, bottom), (left, top), (right, top), (right, bottom), (left, bottom)]
            for k in cell:
                rings_of[names[k]].append(square)
            if len(cell) == 1:
                whole_cell.setdefault(names[cell[0]], ((top + bottom) / 2, (left + right) / 2))
            continue
        for tzid, polygons in decode_cell(dat[cell['pos']:cell['pos'] + cell['len']]):
            for rings in polygons:
                rings_of[tzid].extend(oriented(rings))

    shp, shx, dbf = io.BytesIO(), io.BytesIO(), io.BytesIO()
    writer = shapefile.Writer(shp=shp, shx=shx, dbf=dbf, shapeType=shapefile.POLYGON)
    writer.field('tzid', 'C', size=64)
    records = 0
    for name in sorted(rings_of):
        rings = rings_of[name]
        if not rings:
            continue
        writer.poly([[list(p) for p in ring] for ring in rings])
        writer.record(name)
        records += 1
    writer.close()
    with zipfile.ZipFile(out_zip, 'w', zipfile.ZIP_DEFLATED) as z:
        for suffix, stream in (('shp', shp), ('shx', shx), ('dbf', dbf)):
            info = zipfile.ZipInfo('timezones.' + suffix, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, stream.getvalue())
    print('%d zones, %d rings' % (records, sum(len(r) for r in rings_of.values())))

    if places_path:
        places = [{'lat': round(lat, 4), 'lon': round(lon, 4), 'zone': name}
                  for name, (lat, lon) in sorted(whole_cell.items())]
        with open(places_path, 'w', encoding='utf-8') as f:
            json.dump(places, f, indent=1)
            f.write('\n')
        print('%d sample places' % len(places))


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""Turns world-atlas TopoJSON files into the application's base map.

Usage: base-map.py COARSE.json FINE.json OUT.bin
       base-map.py --seeds FOLDER   (small maps for the reader's fuzz target)

Each input holds the objects "land" and "countries". The output holds, for
each detail level (coarse first), the land rings to fill and the borders
between countries to stroke, in Web-Mercator grid units (2^20 across the
world, y growing southwards). Rings that cross the 180th meridian are split
there, rings around a pole are closed along the map's edge.

Format (integers are unsigned LEB128 varints unless said otherwise):
  "VTBM", version byte 1, layer count byte,
  per layer: kind byte (1 land rings, 2 border lines), level byte (0 coarse,
  1 fine), path count, per path: point count, then per point the zigzag
  deltas of x and y from the previous point (from 0, 0 for the first).
"""
import json
import math
import sys

GRID = 1 << 20
MAX_LAT = 85.05112877980659


def decode_arcs(topo):
    sx, sy = topo['transform']['scale']
    tx, ty = topo['transform']['translate']
    arcs = []
    for arc in topo['arcs']:
        x = y = 0
        points = []
        for dx, dy in arc:
            x += dx
            y += dy
            points.append((x * sx + tx, y * sy + ty))
        arcs.append(points)
    return arcs


def arc_points(arcs, index):
    return arcs[index] if index >= 0 else arcs[~index][::-1]


def join(arcs, indexes):
    out = []
    for i in indexes:
        pts = arc_points(arcs, i)
        out.extend(pts if not out else pts[1:])
    return out


def polygons(geometry):
    if geometry['type'] == 'Polygon':
        return [geometry['arcs']]
    if geometry['type'] == 'MultiPolygon':
        return geometry['arcs']
    return []


def unwrap(points):
    """Longitudes made continuous; the number of jumps across the meridian."""
    out = [points[0]]
    shift = 0.0
    jumps = 0
    for (ax, _), (bx, by) in zip(points, points[1:]):
        d = bx - ax
        if d > 180:
            shift -= 360
            jumps += 1
        elif d < -180:
            shift += 360
            jumps += 1
        out.append((bx + shift, by))
    return out, jumps


def clip(points, keep, cross):
    """Sutherland-Hodgman against one vertical half-plane."""
    out = []
    n = len(points)
    for i in range(n):
        a = points[i - 1]
        b = points[i]
        if keep(b):
            if not keep(a):
                out.append(cross(a, b))
            out.append(b)
        elif keep(a):
            out.append(cross(a, b))
    return out


def at_x(x):
    def cross(a, b):
        t = (x - a[0]) / (b[0] - a[0])
        return (x, a[1] + t * (b[1] - a[1]))
    return cross


def split_ring(points):
    ring, jumps = unwrap(points)
    if jumps % 2 == 1:
        # Around a pole: close along the map's edge on the pole's side.
        pole = -90.0 if sum(p[1] for p in ring) < 0 else 90.0
        ring = ring + [(ring[-1][0], pole), (ring[0][0], pole)]
    lo = min(p[0] for p in ring)
    hi = max(p[0] for p in ring)
    pieces = []
    k = math.floor((lo + 180) / 360)
    while -180 + 360 * k < hi:
        shifted = [(x - 360 * k, y) for x, y in ring]
        part = clip(shifted, lambda p: p[0] >= -180, at_x(-180))
        part = clip(part, lambda p: p[0] <= 180, at_x(180)) if part else part
        if len(part) >= 3:
            pieces.append(part)
        k += 1
    return pieces


def split_line(points):
    lines = [[points[0]]]
    for a, b in zip(points, points[1:]):
        if abs(b[0] - a[0]) > 180:
            lines.append([b])
        else:
            lines[-1].append(b)
    return [l for l in lines if len(l) >= 2]


def grid(point):
    lon, lat = point
    lat = max(-MAX_LAT, min(MAX_LAT, lat))
    x = (lon + 180.0) / 360.0 * GRID
    s = math.sin(math.radians(lat))
    y = (0.5 - math.log((1 + s) / (1 - s)) / (4 * math.pi)) * GRID
    return (min(GRID, max(0, round(x))), min(GRID, max(0, round(y))))


def quantise(points, closed):
    out = []
    for p in points:
        g = grid(p)
        if not out or g != out[-1]:
            out.append(g)
    if closed and len(out) > 1 and out[0] == out[-1]:
        out.pop()
    return out if len(out) >= (3 if closed else 2) else None


def land_rings(topo, arcs):
    rings = []
    for geometry in topo['objects']['land']['geometries']:
        for polygon in polygons(geometry):
            for ring in polygon:
                for piece in split_ring(join(arcs, ring)):
                    q = quantise(piece, True)
                    if q:
                        rings.append(q)
    return rings


def border_lines(topo, arcs):
    # An arc shared by two countries is a border; the rest is coastline.
    owners = {}
    for n, geometry in enumerate(topo['objects']['countries']['geometries']):
        for polygon in polygons(geometry):
            for ring in polygon:
                for i in ring:
                    owners.setdefault(i if i >= 0 else ~i, set()).add(n)
    lines = []
    for i in sorted(owners):
        if len(owners[i]) < 2:
            continue
        for piece in split_line(arcs[i]):
            q = quantise(piece, False)
            if q:
                lines.append(q)
    return lines


def varint(value, out):
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return


def zigzag(value):
    return value * 2 if value >= 0 else -value * 2 - 1


def layer(kind, level, paths, out):
    out += bytes([kind, level])
    varint(len(paths), out)
    for path in paths:
        varint(len(path), out)
        px = py = 0
        for x, y in path:
            varint(zigzag(x - px), out)
            varint(zigzag(y - py), out)
            px, py = x, y


def encode(layers):
    out = bytearray(b'VTBM')
    out += bytes([1, len(layers)])
    for kind, level, paths in layers:
        layer(kind, level, paths, out)
    return bytes(out)


def write_seeds(folder):
    import os
    os.makedirs(folder, exist_ok=True)
    square = [(1000, 1000), (2000, 1000), (2000, 2000), (1000, 2000)]
    edge = [(0, 500000), (GRID, 500000), (GRID, GRID), (0, GRID)]
    seeds = {
        'empty-map': encode([]),
        'one-ring': encode([(1, 0, [square])]),
        'rings-and-lines': encode([(1, 0, [square, edge]), (2, 0, [[(5, 5), (GRID, 0)]]),
                                   (1, 1, [square]), (2, 1, [[(0, 0), (7, 9), (3, 3)]])]),
        'truncated': encode([(1, 0, [square])])[:-3],
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name + '.bin'), 'wb') as f:
            f.write(data)


def main():
    if sys.argv[1] == '--seeds':
        write_seeds(sys.argv[2])
        return
    coarse_path, fine_path, out_path = sys.argv[1:4]
    out = bytearray(b'VTBM')
    out += bytes([1, 4])
    for level, path in ((0, coarse_path), (1, fine_path)):
        with open(path, encoding='utf-8') as f:
            topo = json.load(f)
        arcs = decode_arcs(topo)
        layer(1, level, land_rings(topo, arcs), out)
        layer(2, level, border_lines(topo, arcs), out)
    with open(out_path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()

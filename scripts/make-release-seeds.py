#!/usr/bin/python3
"""Writes the seed inputs of the map_release fuzz target: answers of the
boundary-map release service, usable ones and refused ones, and records of
installed maps. The found-*.json inputs beside them came from fuzzing and are
kept as they are.

    /usr/bin/python3 scripts/make-release-seeds.py
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'fuzz', 'seeds', 'map_release')
NAME = 'timezones-with-oceans.shapefile.zip'
BASE = 'https://github.com/evansiroky/timezone-boundary-builder/releases/download/'


def release(**changes):
    asset = {'name': NAME, 'browser_download_url': BASE + '2026a/' + NAME, 'size': 123456,
             'digest': 'sha256:' + 'ab' * 32}
    asset.update(changes.pop('asset', {}))
    body = {'tag_name': '2026a', 'draft': False, 'prerelease': False,
            'published_at': '2026-05-04T10:11:12Z', 'assets': [{'name': 'other.zip'}, asset]}
    body.update(changes)
    return json.dumps(body)


SEEDS = {
    'usable.json': release(),
    'no-digest.json': release(asset={'digest': None}),
    'upper-digest.json': release(asset={'digest': 'sha256:' + 'AB' * 32}),
    'draft.json': release(draft=True),
    'plain-http.json': release(asset={'browser_download_url': 'http://github.com/x/' + NAME}),
    'huge.json': release(asset={'size': 524288001}),
    'bad-date.json': release(published_at='soon'),
    'asset-query.json': release(asset={'browser_download_url': BASE + '2026a/' + NAME + '?x=1'}),
    'asset-fragment.json': release(asset={'browser_download_url': BASE + '2026a/' + NAME + '#part'}),
    'asset-other-file.json': release(asset={'browser_download_url': BASE + '2026a/other.zip'}),
    'asset-other-version.json': release(asset={'browser_download_url': BASE + '2025z/' + NAME}),
    'installed.json': json.dumps({'format': 1, 'mapVersion': '2026a', 'mapDate': '2026-05-04',
                                  'made': '2026-05-05', 'sha256': 'cd' * 32,
                                  'allowedDifferences': ['1.0, 2.0 gives no zone, not Europe/Paris']}),
    'places.json': json.dumps([{'lat': 51.5, 'lon': -0.12, 'zone': 'Europe/London', 'name': 'London'}]),
}

os.makedirs(OUT, exist_ok=True)
for name, text in SEEDS.items():
    with open(os.path.join(OUT, name), 'w') as f:
        f.write(text + '\n')

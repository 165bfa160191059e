#!/usr/bin/python3
"""Writes the seed inputs of the thesaurus fuzz targets: codes from the
committed coder references, packed texts, and the morphology test lists.
libFuzzer runs (run_fuzz.sh) add the inputs they find to the same folders.
Run from this folder:  /usr/bin/python3 make_thesaurus_seeds.py"""
import csv
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, '..', 'thesaurus', 'data')


def write(folder, name, data):
    os.makedirs(os.path.join(HERE, 'corpus', folder), exist_ok=True)
    with open(os.path.join(HERE, 'corpus', folder, name), 'wb') as f:
        f.write(data)


with open(os.path.join(DATA, 'arith_codes.csv')) as f:
    rows = list(csv.DictReader(f))
for kind in ('word', 'counts', 'header'):
    for i, row in enumerate([r for r in rows if r['kind'] == kind][:4]):
        write('thesaurus_items', f'seed-{kind}-{i}', bytes.fromhex(row['code']))
write('thesaurus_items', 'seed-text', b'dog /Canis ;a member\x7b\xa8 /\xe9\x00tail')
write('thesaurus_items', 'seed-escape-end', b'abc/')

lists, current = [], None
with open(os.path.join(DATA, 'morphology_lists.txt')) as f:
    for line in f.read().splitlines():
        if not line or line.startswith('#'):
            continue
        if line.startswith('['):
            lists.append('')
            continue
        lists[-1] += '\r' + line
lists[3] += '\r'
lists[4] += '\r'
blob = b''.join(struct.pack('<I', len(s)) + s.encode() for s in lists)
write('word_morpher', 'seed-lists', blob + b'CHURCHES\rGAVE UP\rless kind\rDYING\runkind')
write('word_morpher', 'seed-cut', blob[:40])

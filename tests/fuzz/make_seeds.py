#!/usr/bin/python3
"""Writes the seed inputs of the dBASE fuzz targets from the committed
fixtures (tests/fixtures/dbf). libFuzzer runs (run_fuzz.sh) add the inputs
they find to the same folders after merging.
Run from this folder:  /usr/bin/python3 make_seeds.py"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FIX = os.path.join(HERE, '..', 'fixtures', 'dbf')
PAIRS = [('db3memo.dbf', 'db3memo.dbt', 0), ('foxmemo.dbf', 'foxmemo.fpt', 2),
         ('vfp.dbf', 'vfp.fpt', 2), ('DBASE4.DBF', 'DBASE4.DBT', 1)]


def read(name):
    with open(os.path.join(FIX, name), 'rb') as f:
        return f.read()


def write(folder, name, data):
    os.makedirs(os.path.join(HERE, 'corpus', folder), exist_ok=True)
    with open(os.path.join(HERE, 'corpus', folder, name), 'wb') as f:
        f.write(data)


for table, memo, fmt in PAIRS:
    t, m = read(table), read(memo)
    stem = table.split('.')[0].lower()
    # table target: length of the table, the table, the memo file
    write('dbf_table', 'seed-' + stem, struct.pack('<I', len(t)) + t + m)
    write('dbf_table', 'seed-' + stem + '-nomemo', struct.pack('<I', len(t)) + t)
    # memo target: format, number of blocks to read, the memo file
    write('dbf_memo', 'seed-' + stem, bytes([fmt, 96]) + m)
print('written')

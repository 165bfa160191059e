#!/usr/bin/python3
"""Writes the seed inputs of the fuzz targets for files that come from
outside the program: dictionaries chosen for a merge, norm and
word-frequency files, preprocessing routine files, host index headers and
HTML documents to classify. The first ones are copies of committed
fixtures; libFuzzer runs (run_fuzz.sh) add the inputs they find to the same
folders after merging.
Run from this folder:  /usr/bin/python3 make_input_seeds.py"""
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
FIX = os.path.join(HERE, '..', 'fixtures')


def write(folder, name, data):
    os.makedirs(os.path.join(HERE, 'corpus', folder), exist_ok=True)
    with open(os.path.join(HERE, 'corpus', folder, name), 'wb') as f:
        f.write(data)


def copy(folder, fixture_folder, names):
    for name in names:
        with open(os.path.join(FIX, fixture_folder, name), 'rb') as f:
            write(folder, 'seed-' + name.lower().replace('.', '-'), f.read())


copy('dictionary_merge', 'dictionary_merge',
     ['BAD.CAT', 'KNOWN.CAT', 'MERGED_SUB.CAT', 'OLD.sub', 'OTHER.CAT'])
copy('norm_file', 'norms', ['count.wfreq', 'count.wnorm'])
copy('idx_header', 'idx', ['compact_for_desc.idx', 'compact_plain.idx',
                           'noncompact_for.idx', 'noncompact_plain.idx'])

write('routine_file', 'seed-program',
      b'[ROUTINE]\r\nProgram=upper\r\nFolder/Function=$TEMP\r\n'
      b'Parameters=$IN $OUT -v\r\nBuffer=2.5\r\n')
write('routine_file', 'seed-library',
      b'; a library routine\r\n[Routine]\r\nProgram="libqv.so"\r\n'
      b'Folder/Function=QVUpper\r\nBuffer=9\r\n[OTHER]\r\nKey=1\r\n')

write('html_text', 'seed-utf8',
      '<html><head><meta charset="utf-8"><title>T\u00e9</title></head>'
      '<body><p>Caf\u00e9 &amp; cr\u00e8me</p></body></html>'.encode('utf-8'))
write('html_text', 'seed-western',
      b'<html><head><meta http-equiv="Content-Type" content="text/html; '
      b'charset=windows-1252"></head><body>\x93quoted\x94 \x80 5</body></html>')
write('html_text', 'seed-undeclared', b'<p>plain \xe9t\xe9 text</p>')
print('written')

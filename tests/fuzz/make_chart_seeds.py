#!/usr/bin/python3
"""Writes the seed inputs of the chart file fuzz target: a small valid
chart with two series, and a few damaged ones. libFuzzer runs
(run_fuzz.sh) add the inputs they find to the same folder.
Run from this folder:  /usr/bin/python3 make_chart_seeds.py"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, 'corpus', 'chart_file')

VALID = (
    "[Chart]\r\nVersion=1\r\nSeries=2\r\nBackground=-2147483633\r\nTitleVisible=1\r\n"
    "TitleFont=\"0\t-13\tArial\t0\t96\t10\tynnn\"\r\nTitleLines=1\r\nTitleLine1=\"Map\"\r\n"
    "WallsVisible=1\r\nView3D=1\r\nRotation=20\r\nElevation=20\r\nZoom=100\r\n\r\n"
    "[Axis Left]\r\nTitleLines=1\r\nTitleLine1=\"Axis 2\"\r\nAutomatic=0\r\nMinimum=-1.5\r\nMaximum=2\r\n"
    "Increment=0.5\r\nGridStyle=2\r\nLabelFormat=\"%.2f\"\r\n\r\n"
    "[Series1]\r\nKind=1\r\nTitle=\"Keywords\"\r\nColor=16711680\r\nMarkerStyle=0\r\nMarkerSize=4\r\n"
    "LabelsFont=\"0\t-11\tArial\t0\t96\t8\tnnnn\"\r\nPoints=2\r\n"
    "P1=\"1\t2\t3\t536870912\tword\"\r\nP2=\"-0.5\t0.25\t1e-3\t255\t other \"\r\n\r\n"
    "[Series2]\r\nKind=4\r\nTitle=\"Bars\"\r\nPoints=1\r\nP1=\"0\t1\t0\t255\tbar\"\r\n")

# The second layout: line series by category, bars with width, depth and
# shadow, and the value axis's end.
VALID2 = (
    "[Chart]\r\nVersion=2\r\nSeries=2\r\nLegendVisible=1\r\nLegendAlignment=3\r\nView3D=1\r\n"
    "Percent3D=50\r\n\r\n[Axis Left]\r\nAutomatic=0\r\nMaximum=44\r\nIncrement=4\r\nEndPercent=99\r\n"
    "LabelFormat=\"%g%%\"\r\n\r\n"
    "[Series1]\r\nKind=5\r\nTitle=\"anger\"\r\nMarkerStyle=8\r\nMarkerSize=3\r\nLineWidth=2\r\n"
    "LabelsValues=1\r\nPoints=2\r\nP1=\"0\t10\t0\t536870912\tMen\"\r\nP2=\"1\t40\t0\t536870912\tWomen\"\r\n\r\n"
    "[Series2]\r\nKind=3\r\nTitle=\"joy\"\r\nBarWidth=70\r\nBarDepth=40\r\nBarShadow=1\r\nPoints=1\r\n"
    "P1=\"0\t1\t0\t536870912\tMen\"\r\n")

SEEDS = {
    'seed-valid-v2': VALID2,
    'seed-v2-bad-marker': VALID2.replace('MarkerStyle=8', 'MarkerStyle=9'),
    'seed-v2-cut': VALID2[:VALID2.index('P2=') + 6],
    'seed-valid': VALID,
    'seed-huge-count': VALID.replace('Points=2', 'Points=2000000000'),
    'seed-many-series': VALID.replace('Series=2', 'Series=300'),
    'seed-truncated': VALID[:len(VALID) // 2],
    'seed-bad-number': VALID.replace('Minimum=-1.5', 'Minimum=abc'),
    'seed-bad-point': VALID.replace('P1="1\t2\t3', 'P1="1\t2'),
}

os.makedirs(OUT, exist_ok=True)
for name, text in SEEDS.items():
    with open(os.path.join(OUT, name), 'wb') as f:
        f.write(text.encode('cp1252'))

#!/usr/bin/env python3
"""Copies the accuracy battery into the test fixtures: every data file as it
is, and one table of the expected answers, so that the tests need nothing
outside the clone.

    bench/solver/copy_battery.py DATA_DIR [DEST]

DATA_DIR is the battery folder (the one holding index.json); DEST defaults to
tests/fixtures/lsq.  Each line of DEST/expected.txt reads

    NAME DATAFILE KIND DEGREE RANKDEF HEX0 HEX1 ...

KIND is poly or power (a power problem fits the line through the logs,
each taken in double and stored as float, at degree 1: HEX0 is then lnA),
RANKDEF is 1 when the x take at most DEGREE distinct values, and HEXk is the
float32 bit pattern of the exact least-squares coefficient k rounded to
nearest.
"""
import json
import os
import shutil
import sys


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    src = sys.argv[1]
    dest = sys.argv[2] if len(sys.argv) == 3 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "fixtures", "lsq")
    os.makedirs(dest, exist_ok=True)
    with open(os.path.join(src, "index.json")) as f:
        names = json.load(f)
    lines = ["# NAME DATAFILE KIND DEGREE RANKDEF float32 bits of a0..am (see "
             "bench/solver/copy_battery.py)"]
    for name in names:
        with open(os.path.join(src, name + ".json")) as f:
            meta = json.load(f)
        shutil.copyfile(os.path.join(src, meta["data"]), os.path.join(dest, meta["data"]))
        kind = meta["kind"]
        degree = meta["degree"] if kind == "poly" else 1
        bits = [c["f32_hex"] for c in meta["coefficients"]]
        lines.append(" ".join([name, meta["data"], kind, str(degree),
                               "1" if meta["rank_deficient"] else "0"] + bits))
    with open(os.path.join(dest, "expected.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    print("%d problems copied to %s" % (len(names), dest))


if __name__ == "__main__":
    main()

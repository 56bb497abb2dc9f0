"""Loads a file of number pairs the way people would without our reader and
prints the same line as textload_bench: seconds, CPU seconds, peak and
starting RSS in KiB, rows.  Usage: peers.py numpy|pandas|pandas-exact PATH"""
import resource
import sys
import time

import numpy as np
import pandas as pd


def load(kind, path):
    if kind == "numpy":
        return np.loadtxt(path, dtype=np.float32).shape[0]
    # The C engine's default float parser is its fast, inexact one;
    # "round_trip" is the exact one.
    precision = "round_trip" if kind == "pandas-exact" else None
    frame = pd.read_csv(path, sep=r"\s+", header=None, dtype=np.float32,
                        engine="c", float_precision=precision)
    return len(frame)


def main():
    kind, path = sys.argv[1], sys.argv[2]
    before = resource.getrusage(resource.RUSAGE_SELF)
    start = time.perf_counter()
    rows = load(kind, path)
    seconds = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_SELF)
    cpu = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
    print(f"{seconds:.3f} {cpu:.3f} {after.ru_maxrss} {before.ru_maxrss} {rows}")


if __name__ == "__main__":
    main()

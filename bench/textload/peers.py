"""Loads a file of number pairs the way people would without our reader and
prints the same line as textload_bench: seconds, peak and starting RSS in
KiB, rows.  Usage: peers.py numpy|pandas|pandas-exact PATH"""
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
    start_rss = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    start = time.perf_counter()
    rows = load(kind, path)
    seconds = time.perf_counter() - start
    peak_rss = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(f"{seconds:.3f} {peak_rss} {start_rss} {rows}")


if __name__ == "__main__":
    main()

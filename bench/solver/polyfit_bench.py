"""The numpy side of the solver benchmark: reads the points bench_solver
wrote (float x, then float y), widens them to double as numpy.polyfit's
double fit needs, and prints the best time of one polyfit call in seconds,
then the coefficients a0..am rounded to float.

    python3 polyfit_bench.py FILE DEGREE REPEATS
"""
import sys
import time

import numpy as np


def main():
    path, degree, repeats = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    data = np.fromfile(path, dtype=np.float32)
    n = data.size // 2
    x = data[:n].astype(np.float64)
    y = data[n:].astype(np.float64)
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        c = np.polyfit(x, y, degree)
        best = min(best, time.perf_counter() - start)
    print("%.6f %s" % (best, " ".join("%.9g" % np.float32(v) for v in c[::-1])))


if __name__ == "__main__":
    main()

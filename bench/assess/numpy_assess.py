"""The numpy side of the assessment benchmark: the same polynomial evaluated
in float64 over the points bench_solver wrote, the residuals, their standard
deviation over n - 2 and the index of the largest absolute residual (in
data order: ours counts it in x order, without a sort).  Prints
"SECONDS STDDEV", the best of REPEATS.

    python3 numpy_assess.py FILE REPEATS
"""
import sys
import time

import numpy as np

COEF = np.array([0.0, 1.0, 0.05, -1.0 / 6, 0.0, 1.0 / 120, 0.0, -1.0 / 5040,
                 0.0, 1.0 / 362880], dtype=np.float32).astype(np.float64)


def main():
    path, repeats = sys.argv[1], int(sys.argv[2])
    data = np.fromfile(path, dtype=np.float32)
    n = data.size // 2
    x, y = data[:n], data[n:]
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        fitted = np.polyval(COEF[::-1], x.astype(np.float64))
        residuals = y.astype(np.float64) - fitted
        deviation = np.sqrt(np.dot(residuals, residuals) / (n - 2))
        int(np.argmax(np.abs(residuals)))
        best = min(best, time.perf_counter() - start)
    print("%.6f %.6g" % (best, deviation))


if __name__ == "__main__":
    main()

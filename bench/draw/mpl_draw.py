"""The peer of bench_draw: the same three series drawn by matplotlib (Agg)
and saved to PNG at the same size.  Prints one line per count: N total_ms."""
import os
import sys
import tempfile
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

out_dir = tempfile.gettempdir()
for arg in sys.argv[1:]:
    n = int(arg)
    i = np.arange(n, dtype=np.float32)
    x = i + 1
    y = (0.5 * x + 1 + np.sin(i * 1.7)).astype(np.float32)
    fitted = (1.0 + 0.5 * x).astype(np.float64)
    residuals = y.astype(np.float64) - fitted

    start = time.perf_counter()
    fig, left = plt.subplots(figsize=(8, 6), dpi=100)
    right = left.twinx()
    marker = dict(marker="o", markersize=3.6, markeredgecolor="black", markeredgewidth=0.7)
    left.plot(x, y, linestyle="none", markerfacecolor="red", **marker)
    left.plot(x, fitted, color="blue", linewidth=0.7, markerfacecolor="lime", **marker)
    right.plot(x, residuals, color="fuchsia", linewidth=0.7, markerfacecolor="fuchsia", **marker)
    left.set_title("measured and fitted")
    fig.savefig(os.path.join(out_dir, "corvan_bench_mpl_%d.png" % n))
    plt.close(fig)
    print("%d %.1f" % (n, (time.perf_counter() - start) * 1000), flush=True)

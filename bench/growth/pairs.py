#!/usr/bin/env python3
"""Times two commands side by side: RUNS pairs A B A B ... after one warm-up
of each, each command a whole process (`sh -c`, its output to /dev/null).
Prints one line: median wall seconds and peak RSS (MB, one more run under
/usr/bin/time) of each, and the median of the per-pair ratios A / B.

  pairs.py RUNS 'command A' 'command B' [setup]

`setup`, when given, runs (untimed) before every timed command, so that each
one starts from the same state (a fresh copy to delete, an empty directory to
fill). PAIRS_COLD=1 leaves out the warm-up and the runs under /usr/bin/time
(their peak RSS is printed as 0): for work whose setup empties every cache
anyway and whose every run is long."""
import os
import statistics
import subprocess
import sys
import time


def run(cmd, setup):
    if setup:
        subprocess.run(["sh", "-c", setup], check=True)
    start = time.perf_counter()
    pid = os.spawnvp(os.P_NOWAIT, "sh", ["sh", "-c", "exec " + cmd + " >/dev/null 2>&1"])
    os.waitpid(pid, 0)
    return time.perf_counter() - start


def peak_rss_mb(cmd, setup):
    """The command's peak RSS, measured by /usr/bin/time (a process of this
    script would count its own size from before the exec)."""
    if setup:
        subprocess.run(["sh", "-c", setup], check=True)
    out = subprocess.run(["/usr/bin/time", "-f", "%M", "sh", "-c", "exec " + cmd + " >/dev/null 2>&1"],
                         stderr=subprocess.PIPE, text=True).stderr.strip().splitlines()
    return int(out[-1]) / 1024


def main():
    runs, a, b = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    setup = sys.argv[4] if len(sys.argv) > 4 else ""
    cold = os.environ.get("PAIRS_COLD") == "1"
    if not cold:
        run(a, setup)
        run(b, setup)
    ta, tb, ratios = [], [], []
    for _ in range(runs):
        wa = run(a, setup)
        wb = run(b, setup)
        ta.append(wa)
        tb.append(wb)
        ratios.append(wa / wb)
    rss_a = 0.0 if cold else peak_rss_mb(a, setup)
    rss_b = 0.0 if cold else peak_rss_mb(b, setup)
    print("%.4f %.1f %.4f %.1f %.2f" % (statistics.median(ta), rss_a, statistics.median(tb), rss_b,
                                       statistics.median(ratios)))


main()

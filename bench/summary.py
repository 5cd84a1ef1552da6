#!/usr/bin/env python3
"""Prints the times of one hyperfine run of bench/run.sh and the speed goals as ratios.

usage: summary.py HYPERFINE_JSON ADD_BYTES ADD_FILES

Medians are compared: a sync or a neighbour's burst of I/O makes single runs
slow, and only ratios from the same run mean anything.
"""

import json
import sys

# (what, numerator, denominator, goal as text, test of the ratio)
GOALS = [
    ("ls warm / floor warm", "ls warm", "floor warm", "<= 1.5", lambda r: r <= 1.5),
    ("TagLib warm / ls warm", "taglib warm", "ls warm", ">= 4", lambda r: r >= 4),
    ("ls cold / serial floor cold", "ls cold", "floor cold", "<= 0.6", lambda r: r <= 0.6),
]


def main():
    path, add_bytes, add_files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    results = {r["command"]: r for r in json.load(open(path))["results"]}
    median = {name: r["median"] for name, r in results.items()}

    print("| command | median (ms) | mean ± σ (ms) | user + sys (ms) | runs |")
    print("|---|---:|---:|---:|---:|")
    for name, r in results.items():
        print("| %s | %.1f | %.1f ± %.1f | %.1f | %d |" % (
            name, r["median"] * 1e3, r["mean"] * 1e3, (r["stddev"] or 0) * 1e3,
            (r["user"] + r["system"]) * 1e3, len(r["times"])))
    print()
    print("| goal | ratio | target | met |")
    print("|---|---:|---:|:---:|")

    def row(what, value, target, met, unit=""):
        print("| %s | %.2f%s | %s | %s |" % (what, value, unit, target, "yes" if met else "no"))

    for what, top, bottom, target, test in GOALS:
        ratio = median[top] / median[bottom]
        row(what, ratio, target, test(ratio))
    parallel = [n for n in median if n.startswith("floor -j")]
    for name in parallel:
        print("| ls cold / %s | %.2f | (for reference) | |" % (name, median["ls cold"] / median[name]))
    start = median["ls empty drive"] * 1e3
    row("start: ls of an empty player (ms)", start, "<= 5 ms", start <= 5)
    mb = add_bytes / 1e6
    add = median["add"]
    row("add throughput / (cp + sync)", median["cp + sync"] / add, ">= 0.9",
        median["cp + sync"] / add >= 0.9)
    print("| add throughput / (copy + fsync each file) | %.2f | (for reference) | |"
          % (median["copy + fsync each"] / add))
    print()
    print("Write: %d files, %.1f MB: add %.0f MB/s, cp + sync %.0f MB/s, copy + fsync each %.0f MB/s"
          % (add_files, mb, mb / add, mb / median["cp + sync"], mb / median["copy + fsync each"]))


if __name__ == "__main__":
    main()

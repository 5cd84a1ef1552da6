#!/usr/bin/env python3
"""Prints the times of one hyperfine run of bench/run.sh and the speed goals as ratios.

usage: summary.py HYPERFINE_JSON ADD_BYTES ADD_FILES [WINDOW_FIGURES]

Medians are compared: a sync or a neighbour's burst of I/O makes single runs
slow, and only ratios from the same run mean anything. WINDOW_FIGURES, the
"name value" lines of bench_window, adds a second table: the window's goals.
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
    if len(sys.argv) > 4:
        window(sys.argv[4])


# (what, figure, goal in ms or None for reference only)
WINDOW_GOALS = [
    ("start to rows painted (median)", "start_ms", 300),
    ("F5 to rows painted, warm (median)", "f5_ms", 150),
    ("longest stall: F5", "stall_f5", 50),
    ("longest stall: write of the added files", "stall_write", 50),
    ("longest stall: start", "stall_start", None),
    ("longest stall: File > Add files", "stall_add", None),
    ("first window of the process to rows painted", "start_first_ms", None),
    ("File > Add files", "add_ms", None),
    ("write of the added files", "write_ms", None),
]


def window(path):
    figures = {}
    for line in open(path):
        name, value = line.split()
        figures[name] = float(value)
    print()
    print("| window, %d tracks, %d files added | ms | target (999 tracks) | met |"
          % (figures["tracks"], figures["add_files"]))
    print("|---|---:|---:|:---:|")
    for what, name, goal in WINDOW_GOALS:
        if name.startswith("stall_"):
            # The window thread's own CPU in that gap tells its work from a wait for a core.
            value = figures[name + "_ms"]
            shown = "%.1f (%.1f CPU)" % (value, figures[name + "_cpu_ms"])
        else:
            value = figures[name]
            shown = "%.1f" % value
        if goal is None:
            print("| %s | %s | (for reference) | |" % (what, shown))
        else:
            print("| %s | %s | <= %d ms | %s |" % (what, shown, goal, "yes" if value <= goal else "no"))


if __name__ == "__main__":
    main()

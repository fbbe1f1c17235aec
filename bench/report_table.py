#!/usr/bin/env python3
"""Prints one Markdown table from Google Benchmark JSON files run with repetitions.

For every benchmark: the median time, and for the pairs timed in one loop (bench/paired_timing.h)
our median per item, the bare library's (the peer), the median of the per-run ratios and the
goal. Usage: report_table.py RESULT.json...
"""
import json
import sys


def pretty(ns):
    # The largest unit the value rounds to at least 1 of (999.6 us prints as 1 ms, not 1e+03 us).
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale * 0.9995:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def rows(path):
    with open(path) as f:
        report = json.load(f)
    by_name = {}
    order = []
    for entry in report.get("benchmarks", []):
        if entry.get("error_occurred"):
            name = entry.get("run_name", entry["name"])
            by_name.setdefault(name, {})["error"] = entry.get("error_message", "error")
            if name not in order:
                order.append(name)
            continue
        if entry.get("run_type") != "aggregate" and "aggregate_name" not in entry:
            # Without repetitions there are no aggregates: take the run itself as its median.
            entry = dict(entry, aggregate_name="median")
        name = entry.get("run_name", entry["name"])
        if name not in order:
            order.append(name)
        by_name.setdefault(name, {})[entry["aggregate_name"]] = entry
    for name in order:
        yield name, by_name[name]


def main(paths):
    print("| benchmark | median | peer median | ratio | goal | what |")
    print("|---|---|---|---|---|---|")
    for path in paths:
        for name, aggregates in rows(path):
            if "error" in aggregates:
                print(f"| {name} | skipped: {aggregates['error']} | | | | |")
                continue
            median = aggregates.get("median")
            if median is None:
                continue
            label = median.get("label", "")
            if "ours_ns" in median:
                ours = pretty(median["ours_ns"])
                peer = pretty(median["peer_ns"])
                ratio = f"{median['ratio']:.2f}x"
                goal = ""
                if "goal" in median:
                    met = "met" if median["ratio"] <= median["goal"] else "NOT met"
                    goal = f"<= {median['goal']:.2f}x ({met})"
                print(f"| {name} | {ours} | {peer} | {ratio} | {goal} | {label} |")
            else:
                ns = median["real_time"] * TO_NS.get(median.get("time_unit", "ns"), 1.0)
                print(f"| {name} | {pretty(ns)} | | | | {label} |")


if __name__ == "__main__":
    main(sys.argv[1:])

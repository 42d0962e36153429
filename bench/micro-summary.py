#!/usr/bin/env python3
"""Prints the medians of a Google Benchmark JSON file against the targets."""

import json
import sys

# Median wall time per iteration, in microseconds; None: shown, no target.
TARGETS_US = {
    "BM_FullRepaint": 1000.0,
    "BM_RenderToImage": None,
    "BM_HoverVideo": 1000.0,
    "BM_HoverJapanese": 1000.0,
    "BM_HoverArabic": 1000.0,
    "BM_InsertNLine_DVD": None,
    "BM_InsertNLine_Video": None,
    "BM_InitializeInfo": None,
    "BM_DecodeBackground": None,
}

UNIT_US = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def main():
    with open(sys.argv[1]) as f:
        data = json.load(f)
    errors = [b for b in data["benchmarks"] if b.get("error_occurred")]
    for b in errors:
        print(f"  {b['name']}: ERROR {b.get('error_message', '')}")
    medians = {b["run_name"]: b for b in data["benchmarks"]
               if b.get("aggregate_name") == "median"}
    print(f"  {'benchmark':<24}{'wall us':>10}{'CPU us':>10}{'paints':>8}   target")
    missed = bool(errors)
    for name, target in TARGETS_US.items():
        b = medians.get(name)
        if b is None:
            continue
        scale = UNIT_US[b["time_unit"]]
        wall, cpu = b["real_time"] * scale, b["cpu_time"] * scale
        paints = f"{b['paints']:.0f}" if "paints" in b else ""
        verdict = ""
        if target is not None:
            ok = wall < target
            missed = missed or not ok
            verdict = f"< {target:.0f} us  {'met' if ok else 'MISSED'}"
        print(f"  {name:<24}{wall:>10.1f}{cpu:>10.1f}{paints:>8}   {verdict}")
    print("  (medians of 10 repetitions)")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())

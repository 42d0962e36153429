#!/usr/bin/env python3
"""Start-up to first frame: the launcher against a bare Qt window.

Spawns the two programs alternately, each run to its first painted frame and
exit, and prints the medians of wall time, CPU time (user + sys) and peak
resident memory, with the launcher/bare ratio taken pair by pair.
"""

import argparse
import os
import statistics
import sys
import threading
import time

TIMEOUT_S = 60


def run_once(path, env):
    """Wall seconds from spawn to exit, CPU seconds, peak RSS in KiB."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        t0 = time.perf_counter()
        pid = os.posix_spawn(path, [path], env,
                             file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1),
                                           (os.POSIX_SPAWN_DUP2, devnull, 2)])
    finally:
        os.close(devnull)
    # A program that never paints would never quit.
    watchdog = threading.Timer(TIMEOUT_S, os.kill, (pid, 9))
    watchdog.start()
    _, status, ru = os.wait4(pid, 0)
    t1 = time.perf_counter()
    watchdog.cancel()
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        sys.exit(f"{path} failed (wait status {status}); run it by hand with the same "
                 f"QT_QPA_PLATFORM to see why")
    return t1 - t0, ru.ru_utime + ru.ru_stime, ru.ru_maxrss


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--launcher", required=True)
    ap.add_argument("--bare", required=True)
    ap.add_argument("--platform", required=True, help="QT_QPA_PLATFORM value")
    ap.add_argument("--runs", type=int, default=21)
    ap.add_argument("--warmup", type=int, default=3)
    ap.add_argument("--max-ratio", type=float, required=True,
                    help="most the wall time may be of the bare window's")
    ap.add_argument("--max-cpu-ratio", type=float,
                    help="most the CPU time may be of the bare window's (default: --max-ratio)")
    ap.add_argument("--max-extra-mib", type=float, default=6.0)
    ap.add_argument("--title", help="how the figures are headed (default: the platform)")
    ap.add_argument("--names", nargs=2, default=["launcher", "bare"],
                    help="what the two programs are called in the table")
    args = ap.parse_args()
    max_cpu = args.max_cpu_ratio if args.max_cpu_ratio is not None else args.max_ratio

    env = dict(os.environ, QT_QPA_PLATFORM=args.platform)
    programs = {"launcher": os.path.abspath(args.launcher), "bare": os.path.abspath(args.bare)}

    for _ in range(args.warmup):
        for path in programs.values():
            run_once(path, env)

    results = {"launcher": [], "bare": []}
    for i in range(args.runs):
        # Alternate which goes first, so that neither always runs on a warmer machine.
        order = ("launcher", "bare") if i % 2 == 0 else ("bare", "launcher")
        for name in order:
            results[name].append(run_once(programs[name], env))

    def column(name, k):
        return [r[k] for r in results[name]]

    def pairwise(k, op):
        return [op(a[k], b[k]) for a, b in zip(results["launcher"], results["bare"])]

    med = statistics.median
    wall_l, wall_b = column("launcher", 0), column("bare", 0)
    cpu_l, cpu_b = column("launcher", 1), column("bare", 1)
    rss_l, rss_b = column("launcher", 2), column("bare", 2)
    wall_ratio = med(pairwise(0, lambda a, b: a / b))
    cpu_ratio = med(pairwise(1, lambda a, b: a / b if b > 0 else float("inf")))
    rss_extra = med(pairwise(2, lambda a, b: (a - b) / 1024.0))

    def verdict(ok):
        return "met" if ok else "MISSED"

    print(f"Start-up to first frame, {args.title or args.platform}: {args.runs} runs of each, alternating, "
          f"after {args.warmup} warm-up runs of each; medians")
    first, second = args.names
    ratio_name = first + "/" + second
    width = max(16, len(ratio_name) + 2)
    print(f"  {'figure':<20}{first:>12}{second:>12}{ratio_name:>{width}}   target")
    print(f"  {'wall ms':<20}{med(wall_l) * 1e3:>12.1f}{med(wall_b) * 1e3:>12.1f}"
          f"{wall_ratio:>{width}.3f}   <= {args.max_ratio:.2f}  {verdict(wall_ratio <= args.max_ratio)}")
    print(f"  {'CPU ms (user+sys)':<20}{med(cpu_l) * 1e3:>12.1f}{med(cpu_b) * 1e3:>12.1f}"
          f"{cpu_ratio:>{width}.3f}   <= {max_cpu:.2f}  {verdict(cpu_ratio <= max_cpu)}")
    print(f"  {'peak RSS MiB':<20}{med(rss_l) / 1024:>12.1f}{med(rss_b) / 1024:>12.1f}"
          f"{rss_extra:>+{width - 4}.1f} MiB   <= +{args.max_extra_mib:.0f} MiB  "
          f"{verdict(rss_extra <= args.max_extra_mib)}")
    missed = wall_ratio > args.max_ratio or cpu_ratio > max_cpu or \
        rss_extra > args.max_extra_mib
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Idle: no chair and no window, beside a Qt hello program with a tray icon.

Starts the application headless (offscreen) in a fresh home with no chair to find
and measures the whole process's wake-ups and CPU once it has settled; the hello
program (bench_tray_hello) is measured alike in the same run. Each runs --runs times;
the median and range are printed with the ratio to the hello (goals: under 0.5
wake-ups a second and 0.01 % of a core). With --before, another build (such as one
of main before a change) is measured the same way beside them.

    bench/app/idle.py build/release/src/app/oskavel build/release/bench/app/bench_tray_hello
"""
import argparse
import os

from measure import summary
from quiet import CPU_FLOOR, one_run, ratio


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("hello")
    parser.add_argument("--before", help="another build, measured alike in the same run")
    # Past the start: the launch record, the first heartbeat and its save.
    parser.add_argument("--settle", type=float, default=15)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    programs = [("hello", args.hello), ("app", args.binary)]
    if args.before:
        programs.append(("before", args.before))
    results = {label: [] for label, _ in programs}
    for _ in range(args.runs):
        for label, binary in programs:
            results[label].append(one_run([os.path.abspath(binary)], args.settle, args.seconds))
    hello = results["hello"]
    for label, _ in programs:
        runs = results[label]
        line = (f"{label}: wake-ups/s {summary([r['wakeups'] for r in runs], 2)}, "
                f"CPU % {summary([r['cpu'] for r in runs], 4)}")
        if label != "hello":
            line += (f", ratio to the hello: wake-ups "
                     f"{summary([ratio(r['wakeups'], h['wakeups'], 1 / args.seconds) for r, h in zip(runs, hello)], 1)}"
                     f", CPU {summary([ratio(r['cpu'], h['cpu'], CPU_FLOOR) for r, h in zip(runs, hello)], 1)}")
        print(line)


if __name__ == "__main__":
    main()

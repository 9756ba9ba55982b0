#!/usr/bin/env python3
"""Open windows that show nothing new, beside a Qt hello program with a window.

On an X server of its own (Xvfb), the application is started in a fresh home with one
of its windows opened (OSKAVEL_MEASURE_WINDOW) and, where the case says so, a chair
generator on a pseudo-terminal as its serial port; over the measuring window the
wake-ups and CPU of its main thread and X event thread together are read from the
scheduler, and those of the whole process. The hello program (bench_tray_hello
--window) is measured alike in the same run. Each case runs --runs times; the median
and range are printed with the ratio to the hello (goals: under 2 wake-ups a second
and 0.05 % of a core while nothing changes; with the chair swaying, the main thread's
CPU for each sixtieth of a second stays under 1 ms). With --before, another build is
measured the same way beside them.

    bench/app/windows.py build/release/src/app/oskavel \\
        build/release/bench/app/bench_tray_hello build/release/bench/app/bench_chair_generator
"""
import argparse
import os

from measure import summary
from quiet import CPU_FLOOR, Generator, Xvfb, one_run, ratio

# Name, the window to open, and the chair: none, "still" or "sway".
CASES = [
    ("Settings, Scroll tab, no chair", "settings", None),
    ("Settings, General tab, no chair", "settings:General", None),
    # The tabs that show what changes without notice, refreshed once a second.
    ("Settings, Wi-Fi tab, no chair", "settings:Wi-Fi", None),
    ("Settings, Oskavels tab, no chair", "settings:Oskavels", None),
    ("Settings, Scroll tab, chair sitting still", "settings", "still"),
    ("Activity window, no chair", "activity", None),
    ("Settings, Scroll tab, chair swaying", "settings", "sway"),
]


def run_case(binary, generator, window, chair, args, display):
    extra = {"OSKAVEL_MEASURE_WINDOW": window}
    source = None
    if chair:
        source = Generator(generator, sway=chair == "sway")
        extra["VARNEL_PORT"] = source.path
    try:
        # The probe listens 1.5 s before it takes the port; then the neutral pose.
        return one_run([binary], args.settle, args.seconds, extra, display)
    finally:
        if source:
            source.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("hello")
    parser.add_argument("generator")
    parser.add_argument("--before", help="another build, measured alike in the same run")
    parser.add_argument("--settle", type=float, default=25)
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--cases", help="the cases' numbers to run, from 1, comma-separated")
    args = parser.parse_args()
    cases = CASES
    if args.cases:
        cases = [CASES[int(n) - 1] for n in args.cases.split(",")]
    builds = [("app", os.path.abspath(args.binary))]
    if args.before:
        builds.append(("before", os.path.abspath(args.before)))
    generator = os.path.abspath(args.generator)
    server = Xvfb()
    try:
        hello = [one_run([os.path.abspath(args.hello), "--window"], args.settle, args.seconds,
                         display=server.display) for _ in range(args.runs)]
        print(f"hello with a window: main and X thread wake-ups/s "
              f"{summary([h['ui wakeups'] for h in hello], 2)}, CPU % "
              f"{summary([h['ui cpu'] for h in hello], 4)}")
        for name, window, chair in cases:
            for label, binary in builds:
                runs = [run_case(binary, generator, window, chair, args, server.display)
                        for _ in range(args.runs)]
                line = (f"{label}: {name}: main and X thread wake-ups/s "
                        f"{summary([r['ui wakeups'] for r in runs], 2)} (ratio to the hello "
                        f"{summary([ratio(r['ui wakeups'], h['ui wakeups'], 1 / args.seconds) for r, h in zip(runs, hello)], 1)})"
                        f", CPU % {summary([r['ui cpu'] for r in runs], 4)} (ratio "
                        f"{summary([ratio(r['ui cpu'], h['ui cpu'], CPU_FLOOR) for r, h in zip(runs, hello)], 1)})"
                        f"; whole process wake-ups/s {summary([r['wakeups'] for r in runs], 1)}"
                        f", CPU % {summary([r['cpu'] for r in runs], 3)}")
                if chair == "sway":
                    # The live view's 60 passes a second carry all of the main thread's work.
                    line += (f"; main and X thread CPU ms per sixtieth of a second "
                             f"{summary([r['ui cpu'] / 100 * 1000 / 60 for r in runs], 3)}")
                print(line)
    finally:
        server.close()


if __name__ == "__main__":
    main()

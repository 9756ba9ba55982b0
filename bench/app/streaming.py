#!/usr/bin/env python3
"""What the application costs while a chair streams, beside the chair's own sender.

The chair generator (bench_chair_generator) writes plain pose frames of a chair
sitting still into a pseudo-terminal at 100 a second; the application is started on
that terminal as its only serial port (VARNEL_PORT), headless in a fresh home, once
in Scroll mode and once in Mouse mode. Over the measuring window both processes'
CPU time is read from the scheduler, and the wake-ups and CPU of the application's
four busiest threads. Each mode runs --runs times; the median and range are printed,
with the ratio of the application's CPU to the generator's (the goal: at or below 1).

    bench/app/streaming.py build/release/src/app/oskavel build/release/bench/app/bench_chair_generator
"""
import argparse
import os
import shutil
import signal
import subprocess
import time

from measure import (cpu_seconds, fresh_home, per_thread, start_and_wait_for_icon, summary,
                     switches)

MODES = {"scroll": "", "mouse": "mode=Mouse\n"}


def one_run(binary, generator, mode, rate, seconds, settle):
    chair = subprocess.Popen([generator, str(rate)], stdout=subprocess.PIPE, text=True)
    path = chair.stdout.readline().strip()
    home, env = fresh_home(MODES[mode], {"VARNEL_PORT": path})
    app, _ = start_and_wait_for_icon([binary], env)
    # The probe listens 1.5 s before it takes the port; then the neutral pose is taken.
    time.sleep(settle)
    app0, chair0, sw0, t0 = cpu_seconds(app.pid), cpu_seconds(chair.pid), switches(app.pid), \
        time.monotonic()
    threads0 = per_thread(app.pid)
    time.sleep(seconds)
    app1, chair1, sw1, t1 = cpu_seconds(app.pid), cpu_seconds(chair.pid), switches(app.pid), \
        time.monotonic()
    threads1 = per_thread(app.pid)
    for process in (app, chair):
        process.send_signal(signal.SIGTERM)
    for process in (app, chair):
        process.wait(timeout=30)
    shutil.rmtree(home, ignore_errors=True)
    elapsed = t1 - t0
    busiest = sorted(threads1, key=lambda k: threads0.get(k, (0, 0))[0] - threads1[k][0])[:4]
    return {
        "app": 100 * (app1 - app0) / elapsed,
        "generator": 100 * (chair1 - chair0) / elapsed,
        "wakeups": (sw1[0] - sw0[0] + sw1[1] - sw0[1]) / elapsed,
        "threads": ", ".join(
            f"{key.split('/')[0]} {(threads1[key][0] - threads0.get(key, (0, 0))[0]) / elapsed:.0f}/s"
            f" {100 * (threads1[key][1] - threads0.get(key, (0, 0))[1]) / 1e9 / elapsed:.3f} %"
            for key in busiest),
    }



def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("generator")
    parser.add_argument("--rate", type=float, default=100)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--settle", type=float, default=6)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--modes", default="scroll,mouse")
    args = parser.parse_args()
    for mode in args.modes.split(","):
        runs = [one_run(os.path.abspath(args.binary), os.path.abspath(args.generator), mode,
                        args.rate, args.seconds, args.settle) for _ in range(args.runs)]
        for run in runs:
            print(f"  {mode}: app {run['app']:.3f} %  generator {run['generator']:.3f} %  "
                  f"wake-ups {run['wakeups']:.0f}/s  ({run['threads']})")
        print(f"{mode} at {args.rate:g} frames/s: app CPU % {summary([r['app'] for r in runs], 3)}, "
              f"generator CPU % {summary([r['generator'] for r in runs], 3)}, "
              f"ratio {summary([r['app'] / r['generator'] for r in runs], 2)}, "
              f"app wake-ups/s {summary([r['wakeups'] for r in runs], 0)}")


if __name__ == "__main__":
    main()

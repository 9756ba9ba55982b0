#!/usr/bin/env python3
"""Start-up with a long history, beside a Qt hello program with a tray icon.

Writes a session log of 400 days of realistic use (bench_write_history) into a fresh
home, starts the application there headless once (the first start sets things up for
good) and then again, measuring the time from the second start to its status item
holding its icon, and its resident memory once settled (and its peak). The hello program (bench_tray_hello) is measured alike in the same run. Each
runs --runs times; the median and range are printed with the ratios (goals: start
within 1.5x the hello's, resident memory within 1.5x the hello's plus the history's
compact size in memory).

    bench/app/startup.py build/release/src/app/oskavel build/release/bench/app/bench_tray_hello \\
        build/release/bench/app/bench_write_history
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import time

from measure import fresh_home, start_and_wait_for_icon, summary


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field):
                return int(line.split()[1])
    return 0


def one_run(command, settle, history=None, days=400):
    home, env = fresh_home()
    compact = 0
    if history:
        out = subprocess.run([history, f"{env['XDG_DATA_HOME']}/Oskavel/sessions.json", str(days)],
                             check=True, capture_output=True, text=True).stdout
        # "N sessions, B bytes, C bytes in memory"
        compact = int(out.split(",")[2].split()[0]) if out.count(",") >= 2 else 0
    if history:
        # A start like every one after the first: the first writes what it sets up once.
        first, _ = start_and_wait_for_icon(command, env)
        time.sleep(1)
        first.send_signal(signal.SIGTERM)
        first.wait(timeout=30)
    process, shown = start_and_wait_for_icon(command, env)
    time.sleep(settle)
    rss = status_kib(process.pid, "VmRSS") / 1024
    peak = status_kib(process.pid, "VmHWM") / 1024
    process.send_signal(signal.SIGTERM)
    process.wait(timeout=30)
    shutil.rmtree(home, ignore_errors=True)
    return {"icon": None if shown is None else shown * 1000, "rss": rss, "peak": peak,
            "compact": compact / 1024 / 1024}



def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("hello")
    parser.add_argument("history")
    parser.add_argument("--days", type=int, default=400)
    parser.add_argument("--settle", type=float, default=8)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    apps, hellos = [], []
    for _ in range(args.runs):
        hellos.append(one_run([os.path.abspath(args.hello)], args.settle))
        apps.append(one_run([os.path.abspath(args.binary)], args.settle,
                            os.path.abspath(args.history), args.days))
    for label, runs in (("hello", hellos), ("app", apps)):
        for run in runs:
            print(f"  {label}: icon {run['icon']} ms  RSS {run['rss']:.1f} MiB  "
                  f"peak {run['peak']:.1f} MiB")
    compact = statistics.median([a["compact"] for a in apps])
    print(f"start to icon ms: app {summary([a['icon'] for a in apps], 0)}, "
          f"hello {summary([h['icon'] for h in hellos], 0)}, "
          f"ratio {summary([a['icon'] / h['icon'] for a, h in zip(apps, hellos)], 2)}")
    print(f"RSS MiB: app {summary([a['rss'] for a in apps])} (peak "
          f"{summary([a['peak'] for a in apps])}), hello {summary([h['rss'] for h in hellos])}, "
          f"history compact {compact:.1f}, ratio to hello + history "
          f"{summary([a['rss'] / (h['rss'] + compact) for a, h in zip(apps, hellos)], 2)}")


if __name__ == "__main__":
    main()

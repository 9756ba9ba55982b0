#!/usr/bin/env python3
"""What the tray application costs while nobody moves.

Starts the built application twice in a fresh home folder, headless: once in demo
mode and once idle (no chair, no demo). For each run it reports the time from the
start to the status item holding its icon, then, over a measuring window, the CPU
time per second, the wake-ups per second (context switches of all its threads) and
the resident memory. With --baseline, another build (such as one of main) is
measured the same way in the same run, each idle run beside the other's.

    bench/app/measure.py build/release/src/app/oskavel [--seconds 20] [--baseline BINARY]
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import tempfile
import threading
import time


def threads(pid):
    return os.listdir(f"/proc/{pid}/task")


def switches(pid):
    voluntary = involuntary = 0
    for tid in threads(pid):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as status:
                for line in status:
                    if line.startswith("voluntary_ctxt_switches"):
                        voluntary += int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches"):
                        involuntary += int(line.split()[1])
        except FileNotFoundError:
            pass
    return voluntary, involuntary


def per_thread(pid):
    """Wake-ups and CPU nanoseconds of each live thread, keyed by name and id."""
    counts = {}
    for tid in threads(pid):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as comm:
                name = comm.read().strip()
            with open(f"/proc/{pid}/task/{tid}/status") as status:
                total = sum(int(line.split()[1]) for line in status
                            if line.startswith(("voluntary_ctxt", "nonvoluntary_ctxt")))
            with open(f"/proc/{pid}/task/{tid}/schedstat") as schedstat:
                ns = int(schedstat.read().split()[0])
            counts[f"{name}/{tid}"] = (total, ns)
        except FileNotFoundError:
            pass
    return counts


def cpu_seconds(pid):
    """The CPU time of the live threads, in nanoseconds from the scheduler's
    accounting: the clock ticks of /proc/PID/stat are 10 ms, too coarse for an idle
    process over 20 seconds."""
    total = 0
    for tid in threads(pid):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as schedstat:
                total += int(schedstat.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS"):
                return int(line.split()[1])
    return 0


def fresh_home(ini="", extra_env=None):
    """A home folder of its own with the XDG folders in it, and the environment that
    starts the application there headless; `ini` is added to its preferences."""
    home = tempfile.mkdtemp(prefix="oskavel-bench-")
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": home,
        "XDG_CONFIG_HOME": f"{home}/config",
        "XDG_DATA_HOME": f"{home}/data",
        "XDG_STATE_HOME": f"{home}/state",
        "XDG_RUNTIME_DIR": f"{home}/run",
        "QT_QPA_PLATFORM": "offscreen",
        "OSKAVEL_EVENT_POSTER": "none",
        "OSKAVEL_STARTUP_TRACE": "1",
    }
    env.update(extra_env or {})
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    # Skip the first-run welcome: a measurement of the running tray, not of an alert.
    os.makedirs(env["XDG_CONFIG_HOME"] + "/Oskavel")
    with open(env["XDG_CONFIG_HOME"] + "/Oskavel/Oskavel.ini", "w") as prefs:
        prefs.write("[General]\nwelcomed=bool:true\n" + ini)
    return home, env


def start_and_wait_for_icon(command, env):
    """Starts the program and waits for its "status item shown" line: the process and
    the seconds from the start to that line (None when it never came)."""
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    seen = {}

    def watch():
        for line in process.stderr:
            if "status item shown" in line and "at" not in seen:
                seen["at"] = time.monotonic() - start
                announced.set()
        announced.set()

    announced = threading.Event()
    threading.Thread(target=watch, daemon=True).start()
    announced.wait(30)
    return process, seen.get("at")


def summary(values, digits=1):
    """The median of several runs and their range."""
    return (f"{statistics.median(values):.{digits}f} "
            f"[{min(values):.{digits}f}-{max(values):.{digits}f}]")


def run(binary, demo, seconds, settle):
    home, env = fresh_home()
    process, shown = start_and_wait_for_icon([binary] + (["--demo"] if demo else []), env)
    time.sleep(settle)
    cpu0, sw0, t0 = cpu_seconds(process.pid), switches(process.pid), time.monotonic()
    threads0 = per_thread(process.pid)
    time.sleep(seconds)
    cpu1, sw1, t1 = cpu_seconds(process.pid), switches(process.pid), time.monotonic()
    threads1 = per_thread(process.pid)
    rss = rss_kib(process.pid)
    count = len(threads(process.pid))
    process.send_signal(signal.SIGTERM)
    process.wait(timeout=30)
    shutil.rmtree(home, ignore_errors=True)
    elapsed = t1 - t0
    return {
        "mode": "demo" if demo else "idle (no chair)",
        "start to icon ms": None if shown is None else round(shown * 1000),
        "CPU %": round(100 * (cpu1 - cpu0) / elapsed, 3),
        "wake-ups/s": round((sw1[0] - sw0[0] + sw1[1] - sw0[1]) / elapsed, 1),
        "voluntary/s": round((sw1[0] - sw0[0]) / elapsed, 1),
        "RSS MiB": round(rss / 1024, 1),
        "threads": count,
        "exit": process.returncode,
        "busiest threads (wake-ups/s, CPU %)": ", ".join(
            f"{key.split('/')[0]} {(threads1[key][0] - threads0.get(key, (0, 0))[0]) / elapsed:.1f}"
            f" {100 * (threads1[key][1] - threads0.get(key, (0, 0))[1]) / 1e9 / elapsed:.3f}"
            for key in sorted(threads1,
                              key=lambda k: threads0.get(k, (0, 0))[0] - threads1[k][0])[:4]),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--settle", type=float, default=5)
    parser.add_argument("--baseline", help="another build, measured alike in the same run")
    args = parser.parse_args()
    builds = [("", args.binary)] + ([("baseline ", args.baseline)] if args.baseline else [])
    for demo in (True, False):
        for label, binary in builds:
            result = run(os.path.abspath(binary), demo, args.seconds, args.settle)
            print(label + "  ".join(f"{key}: {value}" for key, value in result.items()))


if __name__ == "__main__":
    main()

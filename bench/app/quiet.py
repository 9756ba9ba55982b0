"""What a program costs while nothing happens, for idle.py and windows.py.

One run starts a program in a fresh home (measure.fresh_home), lets it settle, and
over a window of time reads, from the scheduler, the wake-ups (context switches) and
CPU time of the whole process and of its user-interface threads: the main thread and
Qt's X event thread. A chair generator (bench_chair_generator) can stand in for the
chair on a pseudo-terminal.
"""
import os
import shutil
import signal
import socket
import subprocess
import time

from measure import fresh_home, per_thread, start_and_wait_for_icon

# Qt's thread that reads the X server's events.
X_EVENT_THREAD = "QXcbEventQueue"


class Xvfb:
    """A virtual X server of its own, on a display number it picks itself."""

    def __init__(self, *options):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
             *options], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as answer:
            self.display = ":" + answer.readline().strip()

    def close(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=30)


class Generator:
    """The chair on a pseudo-terminal, sitting still or swaying."""

    def __init__(self, binary, rate=100, sway=False):
        self.process = subprocess.Popen([binary, str(rate)] + (["sway"] if sway else []),
                                        stdout=subprocess.PIPE, text=True)
        self.path = self.process.stdout.readline().strip()

    def close(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=30)


def free_port(kind):
    probe = socket.socket(socket.AF_INET, kind)
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def one_run(command, settle, seconds, extra_env=None, display=None):
    """The figures of one run of `command`: per second, the wake-ups and CPU % of the
    whole process and of its main and X event threads together."""
    # Ports of its own: another copy on this machine may hold the chair's and the
    # games' usual ones, and a port it cannot bind is one it tries again.
    env_extra = {"OSKAVEL_CHAIR_UDP_PORT": str(free_port(socket.SOCK_DGRAM)),
                 "OSKAVEL_GAME_BRIDGE_PORT": str(free_port(socket.SOCK_STREAM))}
    env_extra.update(extra_env or {})
    if display:
        env_extra.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb"})
    home, env = fresh_home(extra_env=env_extra)
    process, _ = start_and_wait_for_icon(command, env)
    time.sleep(settle)
    threads0, t0 = per_thread(process.pid), time.monotonic()
    time.sleep(seconds)
    threads1, t1 = per_thread(process.pid), time.monotonic()
    process.send_signal(signal.SIGTERM)
    process.wait(timeout=30)
    shutil.rmtree(home, ignore_errors=True)
    elapsed = t1 - t0

    def interface(key):
        name, tid = key.split("/")
        return int(tid) == process.pid or name == X_EVENT_THREAD

    # Per thread, so that a thread that ends in the window takes nothing away (one
    # that starts in it counts whole; one that ends is left out).
    all_wakes = all_ns = ui_wakes = ui_ns = 0
    for key, (wakes, ns) in threads1.items():
        before = threads0.get(key, (0, 0))
        all_wakes += wakes - before[0]
        all_ns += ns - before[1]
        if interface(key):
            ui_wakes += wakes - before[0]
            ui_ns += ns - before[1]
    return {
        "wakeups": all_wakes / elapsed,
        "cpu": 100 * all_ns / 1e9 / elapsed,
        "ui wakeups": ui_wakes / elapsed,
        "ui cpu": 100 * ui_ns / 1e9 / elapsed,
        "exit": process.returncode,
    }


def ratio(value, baseline, floor):
    """value / baseline, the baseline counted as at least `floor` (a hello that never
    woke in the window would make every ratio infinite): one wake-up in the measuring
    window, or a microsecond of CPU a second."""
    return value / max(baseline, floor)


CPU_FLOOR = 1e-4  # per cent of a core: a microsecond a second

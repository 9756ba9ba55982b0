#!/usr/bin/env python3
"""Start-up with a long history, beside a Qt hello program with a tray icon.

Writes a session log of --days days of realistic use (bench_write_history; 0: none)
into a fresh home, starts the application there once (the first start sets things up
for good) and then again, measuring the time from the second start to its status item
holding its icon, and its resident memory once settled (and its peak). The hello
program (bench_tray_hello) is measured alike in the same run. Each runs --runs times; the median and range are printed with the ratios (goals: start
within 1.5x the hello's, resident memory within 1.5x the hello's plus the history's
compact size in memory).

With --panel (bench_tray_panel), both programs run on a private X server (Xvfb) whose
X11 tray that panel owns, and the icon counts as shown once the panel sees its first
pixels: read from outside, the same way for both. With --dbus-panel
(bench_status_notifier_panel) the tray is a D-Bus one (StatusNotifierItem, as KDE's
and GNOME's AppIndicator) on a session bus of the run's own, and the icon counts once
the item hands the panel its picture. There the application posts input as
on a user's desktop (uinput, else XTest on that server), so that no Accessibility alert
comes up; with no chair nothing is posted. Without --panel they run headless
(offscreen, no tray: the application shows its stand-in window) and the time is read
from their "status item shown" line.

    bench/app/startup.py build/release/src/app/oskavel build/release/bench/app/bench_tray_hello \\
        build/release/bench/app/bench_write_history [--panel build/release/bench/app/bench_tray_panel]
        [--dbus-panel build/release/bench/app/bench_status_notifier_panel]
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

from measure import fresh_home, start_and_wait_for_icon, summary
from quiet import Xvfb


class TrayPanel:
    """Xvfb on a free display with a panel's tray: bench_tray_panel owning its X11 tray,
    or with `dbus`, bench_status_notifier_panel serving the D-Bus tray on a session bus
    of its own (and no X11 tray)."""

    def __init__(self, panel, dbus=False):
        self.server = Xvfb("-noreset")
        self.display = self.server.display
        self.env = {"DISPLAY": self.display}
        self.bus = None
        if dbus:
            # A session bus that starts no service of this machine's (no service folder).
            self.folder = tempfile.mkdtemp(prefix="oskavel-bench-bus-")
            with open(f"{self.folder}/bus.conf", "w") as config:
                config.write(f"<busconfig><type>session</type><listen>unix:dir={self.folder}"
                             "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                             "</busconfig>")
            self.bus = subprocess.Popen(["dbus-daemon", f"--config-file={self.folder}/bus.conf",
                                         "--nofork", "--print-address"],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True)
            self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().strip()
        self.panel = subprocess.Popen([panel], env=self.env, stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, text=True)
        if self.panel.stdout.readline().strip() != "ready":
            self.close()
            raise RuntimeError("the tray panel did not start")

    def start(self, command, env):
        """Starts the program on this display: the process and the seconds from its start
        to the panel showing its icon's first pixels (None when that never came)."""
        env = dict(env, QT_QPA_PLATFORM="xcb", **self.env)
        env.pop("OSKAVEL_EVENT_POSTER", None)  # as a user's: XTest on the private server
        start = time.monotonic()
        process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        seen = {}

        def watch():
            for line in self.panel.stdout:
                what, _, at = line.partition(" ")
                if what == "painted":
                    seen["at"] = float(at) - start
                    break
            painted.set()

        painted = threading.Event()
        threading.Thread(target=watch, daemon=True).start()
        painted.wait(30)
        return process, seen.get("at")

    def close(self):
        if self.panel.poll() is None:
            self.panel.stdin.close()
            self.panel.wait(timeout=10)
        if self.bus:
            self.bus.terminate()
            self.bus.wait(timeout=10)
            shutil.rmtree(self.folder, ignore_errors=True)
        self.server.close()


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field):
                return int(line.split()[1])
    return 0


def one_run(command, settle, history=None, days=400, panel=None, dbus=False):
    home, env = fresh_home()
    tray = TrayPanel(panel, dbus) if panel else None
    start = tray.start if tray else start_and_wait_for_icon
    compact = 0
    if history and days:
        out = subprocess.run([history, f"{env['XDG_DATA_HOME']}/Oskavel/sessions.json", str(days)],
                             check=True, capture_output=True, text=True).stdout
        # "N sessions, B bytes, C bytes in memory"
        compact = int(out.split(",")[2].split()[0]) if out.count(",") >= 2 else 0
    if history:
        # A start like every one after the first: the first writes what it sets up once.
        first, _ = start(command, env)
        time.sleep(1)
        first.send_signal(signal.SIGTERM)
        first.wait(timeout=30)
    process, shown = start(command, env)
    time.sleep(settle)
    rss = status_kib(process.pid, "VmRSS") / 1024
    peak = status_kib(process.pid, "VmHWM") / 1024
    process.send_signal(signal.SIGTERM)
    process.wait(timeout=30)
    if tray:
        tray.close()
    shutil.rmtree(home, ignore_errors=True)
    return {"icon": None if shown is None else shown * 1000, "rss": rss, "peak": peak,
            "compact": compact / 1024 / 1024}



def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("hello")
    parser.add_argument("history")
    parser.add_argument("--days", type=int, default=400, help="of history (0: none)")
    parser.add_argument("--settle", type=float, default=8)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--panel", help="bench_tray_panel: measure on Xvfb with an X11 tray")
    parser.add_argument("--dbus-panel",
                        help="bench_status_notifier_panel: measure on Xvfb with a D-Bus tray")
    args = parser.parse_args()
    apps, hellos = [], []
    for _ in range(args.runs):
        panel = args.dbus_panel or args.panel
        panel, dbus = (os.path.abspath(panel) if panel else None), bool(args.dbus_panel)
        hellos.append(one_run([os.path.abspath(args.hello)], args.settle, panel=panel, dbus=dbus))
        apps.append(one_run([os.path.abspath(args.binary)], args.settle,
                            os.path.abspath(args.history), args.days, panel, dbus))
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

#!/usr/bin/python3
"""Runs the benchmark programs and the whole-process measurements, prints one table.

Usage: run_bench.py BUILD_DIR [--repetitions N] [--idle-seconds S] [--results DIR]

Each row sets one user action beside its floor or peer measured in the same run. A row whose code is
not built yet is printed as "n/a (not built yet)" and the run goes on.
"""

import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

NOT_BUILT = "n/a (not built yet)"
IDLE_BOOKS = (1000, 100000)


# ---------------------------------------------------------------------------------------------------
# Google Benchmark programs


def run_benchmarks(program, repetitions, results_dir):
    """Medians in milliseconds by benchmark name ("LoadList/ours"), or an error text."""
    if not os.path.exists(program):
        return None, NOT_BUILT
    out = os.path.join(results_dir, os.path.basename(program) + ".json")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    # Repetitions of a row's two sides run interleaved in random order, so that the machine's state
    # drifting during the run (page cache, other work) weighs on both sides alike.
    command = [program, "--benchmark_repetitions=%d" % repetitions, "--benchmark_enable_random_interleaving=true",
               "--benchmark_display_aggregates_only=true",
               "--benchmark_out_format=json", "--benchmark_out=" + out]
    print("running", " ".join(command), file=sys.stderr, flush=True)
    done = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0 or not os.path.exists(out):
        return None, "n/a (failed: %s)" % last_line(done.stderr)
    with open(out, encoding="utf-8") as handle:
        report = json.load(handle)
    return medians(report), None


class Figure(float):
    """A median in milliseconds that also knows the lowest and highest repetition."""

    def __new__(cls, median, low, high):
        figure = super().__new__(cls, median)
        figure.low = low
        figure.high = high
        return figure


def spread(times):
    return Figure(statistics.median(times), min(times), max(times))


def medians(report):
    """Each benchmark's median over its repetitions, with their spread."""
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    runs = {}
    errors = {}
    for entry in report.get("benchmarks", []):
        # A row with a fixed iteration count carries it in its name ("Row/ours/iterations:1").
        name = re.sub(r"/iterations:\d+", "", entry.get("run_name", entry["name"]).replace("/real_time", ""))
        if entry.get("error_occurred"):
            errors[name] = "n/a (%s)" % entry.get("error_message", "error")
        elif entry.get("run_type") == "iteration":
            runs.setdefault(name, []).append(entry["real_time"] * scale[entry.get("time_unit", "ns")])
    found = {name: spread(times) for name, times in runs.items()}
    found.update(errors)
    return found


def last_line(text):
    lines = [line for line in (text or "").splitlines() if line.strip()]
    return lines[-1][:80] if lines else "no output"


# ---------------------------------------------------------------------------------------------------
# Whole-process rows under a private X server


class XServer:
    """A private Xvfb with a tray host and a session bus, so the programs start and dock as on a desktop."""

    def __init__(self):
        self.processes = []
        self.display = None
        self.bus = None

    def start_session_bus(self):
        # Without a session bus Qt's accessibility tries to start one for each program, which no desktop
        # start pays; the bus is private to the run.
        read_end, write_end = os.pipe()
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=%d" % write_end],
                               pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(bus)
        with os.fdopen(read_end) as reader:
            self.bus = reader.readline().strip()

    def __enter__(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(xvfb)
        with os.fdopen(read_end) as reader:
            self.display = ":" + reader.readline().strip()
        self.start_session_bus()
        return self

    def start_tray_host(self):
        if shutil.which("trayer"):
            self.processes.append(subprocess.Popen(
                ["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200"],
                env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            time.sleep(1.0)

    def env(self, **extra):
        env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        env.pop("WAYLAND_DISPLAY", None)
        if self.bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        env.update(extra)
        return env

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            stop(process)


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def program_folder(parent, name, program, contacts, fixture):
    """A program folder of its own: the program file copied (it finds its data beside itself) and a book."""
    folder = os.path.join(parent, name)
    os.makedirs(folder)
    shutil.copy2(program, folder)
    if contacts is not None:
        subprocess.run([fixture, "book", os.path.join(folder, "Base.dat"), str(contacts)], check=True)
    return os.path.join(folder, os.path.basename(program))


def start_once(xserver, watch, title, command, runtime_dir):
    """Milliseconds from start to the window being mapped, or the watcher's complaint."""
    done = subprocess.run([watch, title, "20000"] + command, env=xserver.env(XDG_RUNTIME_DIR=runtime_dir),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        return "n/a (%s)" % last_line(done.stderr)
    return float(done.stdout.strip())


def time_windows(xserver, watch, programs, runs, runtime_dir):
    """Median (min-max) start of each program, {key: (title, command)}. The programs take turns, one start
    each per round, so a machine that speeds up or slows down during the runs moves all of them alike;
    the first round is a warm-up."""
    times = {key: [] for key in programs}
    failed = {}
    for run in range(runs + 1):
        for key, (title, command) in programs.items():
            if key in failed:
                continue
            took = start_once(xserver, watch, title, command, runtime_dir)
            if isinstance(took, str):
                failed[key] = took
            elif run > 0:
                times[key].append(took)
    return {key: failed.get(key) or spread(times[key]) for key in programs}


def measure_starts(build, fixture, runs, scratch):
    watch = os.path.join(build, "bin", "bench_window_watch")
    peer = os.path.join(build, "bin", "bench_peer_window")
    vellumar = os.path.join(build, "bin", "Vellumar")
    runtime_dir = tempfile.mkdtemp(dir=scratch)
    os.chmod(runtime_dir, 0o700)
    programs = {"peer": ("Bench peer window", [peer]), "peer_text": ("Bench peer window", [peer, "--text-window"])}
    rows = {}
    for contacts in (1000, 100000):
        if os.path.exists(vellumar):
            program = program_folder(scratch, "vellumar%d" % contacts, vellumar, contacts, fixture)
            programs[contacts] = ("Vellumar v4.0", [program])
        else:
            rows[contacts] = NOT_BUILT
    with XServer() as xserver:
        rows.update(time_windows(xserver, watch, programs, runs, runtime_dir))
    return rows


def context_switches(pid):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as status:
                for line in status:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def measure_idle(build, fixture, seconds, scratch):
    """Resident memory (KiB) and wake-ups per minute of the tracker on a small and a large book, and of
    a minimal tray program; the three rest side by side under one X server and tray host."""
    natalog = os.path.join(build, "bin", "Natalog")
    peer = os.path.join(build, "bin", "bench_peer_tray")
    if not os.path.exists(natalog):
        return {}
    programs = {"peer": [peer], "peer_text": [peer, "--text-window"]}
    for contacts in IDLE_BOOKS:
        programs[contacts] = [program_folder(scratch, "natalog%d" % contacts, natalog, contacts, fixture)]
    with XServer() as xserver:
        xserver.start_tray_host()
        started = {}
        for name, command in programs.items():
            # Each tracker copy gets a runtime folder of its own, so their single-instance locks do not meet.
            runtime_dir = tempfile.mkdtemp(dir=scratch)
            os.chmod(runtime_dir, 0o700)
            started[name] = subprocess.Popen(command, env=xserver.env(XDG_RUNTIME_DIR=runtime_dir),
                                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # The tracker shows its icon and scans ten seconds after its start; idle begins after that.
            time.sleep(15)
            ended = [name for name, process in started.items() if process.poll() is not None]
            if ended:
                return {name: "n/a (ended early)" for name in programs}
            before = {name: context_switches(p.pid) for name, p in started.items()}
            time.sleep(seconds)
            after = {name: context_switches(p.pid) for name, p in started.items()}
            return {name: {"rss": resident_kib(p.pid), "wakeups": (after[name] - before[name]) * 60.0 / seconds}
                    for name, p in started.items()}
        finally:
            for process in started.values():
                stop(process)


# ---------------------------------------------------------------------------------------------------
# The table


def fmt_plain_ms(value):
    return "%.3f" % value if value < 10 else "%.1f" % value


def fmt_ms(value):
    if isinstance(value, str):
        return value
    if value is None:
        return "-"
    text = fmt_plain_ms(value) + " ms"
    if isinstance(value, Figure):
        text += " (%s-%s)" % (fmt_plain_ms(value.low), fmt_plain_ms(value.high))
    return text


class Table:
    def __init__(self):
        self.rows = []

    def ratio_row(self, action, ours, other, limit, target):
        """A row whose target is ours / other <= limit."""
        if isinstance(ours, (int, float)) and isinstance(other, (int, float)) and other > 0:
            ratio = ours / other
            self.rows.append((action, fmt_ms(ours), fmt_ms(other), "%.2f" % ratio, target,
                              "yes" if ratio <= limit else "no"))
        else:
            self.rows.append((action, fmt_ms(ours), fmt_ms(other), "-", target, "n/a"))

    def absolute_row(self, action, ours, other, limit_ms, target):
        """A row whose target is a time of its own; the floor, if any, is shown for comparison."""
        ratio = "-"
        if isinstance(ours, (int, float)) and isinstance(other, (int, float)) and other > 0:
            ratio = "%.1f" % (ours / other)
        within = "yes" if isinstance(ours, (int, float)) and ours <= limit_ms else (
            "no" if isinstance(ours, (int, float)) else "n/a")
        self.rows.append((action, fmt_ms(ours), fmt_ms(other), ratio, target, within))

    def part_row(self, action, ours, other, note="(part of the row above)"):
        """A row without a target of its own: a part of the row above, or a figure shown beside its floor."""
        ratio = "%.2f" % (ours / other) if isinstance(ours, (int, float)) and isinstance(other, (int, float)) \
            and other > 0 else "-"
        self.rows.append((action, fmt_ms(ours), fmt_ms(other), ratio, note, "-"))

    def start_rows(self, starts):
        # Our window lays out its labels and list before it is mapped, which sets up the fonts; its floor is
        # the peer window holding one line of text. The bare window, which sets them up only when it
        # first paints, stays beside it for comparison.
        for contacts in (1000, 100000):
            ours = starts.get(contacts)
            self.start_row("Vellumar start to window shown, %s contacts" % format(contacts, ","), ours,
                           starts.get("peer_text"))
            self.comparison_row("  the same beside the bare peer window (no text)", ours, starts.get("peer"))

    def comparison_row(self, action, ours, peer):
        ratio = "%.2f" % (ours / peer) if isinstance(ours, (int, float)) and isinstance(peer, (int, float)) and peer else "-"
        self.rows.append((action, fmt_ms(ours), fmt_ms(peer), ratio, "(for comparison)", "-"))

    def start_row(self, action, ours, peer):
        if isinstance(ours, (int, float)) and isinstance(peer, (int, float)) and peer > 0:
            ratio = ours / peer
            within = "yes" if ratio <= 2.0 and ours <= 1000.0 else "no"
            self.rows.append((action, fmt_ms(ours), fmt_ms(peer), "%.2f" % ratio, "<= 2 x and <= 1 s", within))
        else:
            self.rows.append((action, fmt_ms(ours), fmt_ms(peer), "-", "<= 2 x and <= 1 s", "n/a"))

    def idle_rows(self, idle):
        # Every generated book has birthdays due, so the tracker at rest shows its reminder: its floor is the
        # peer that shows a window of the reminder's size with text in it. The bare tray peer, which shows
        # no window at all, stays beside it for comparison.
        peer = idle.get("peer_text")
        bare = idle.get("peer")
        for contacts in IDLE_BOOKS:
            ours = idle.get(contacts, NOT_BUILT)
            label = "Natalog idle, %s contacts: " % format(contacts, ",")
            if not isinstance(ours, dict) or not isinstance(peer, dict):
                self.rows.append((label + "resident memory", ours, "-", "-", "<= 1.2 x", "n/a"))
                self.rows.append((label + "wake-ups per minute", ours, "-", "-", "<= 2 / min", "n/a"))
                continue
            ratio = ours["rss"] / peer["rss"] if peer["rss"] else None
            self.rows.append((label + "resident memory", "%.1f MiB" % (ours["rss"] / 1024.0),
                              "%.1f MiB" % (peer["rss"] / 1024.0), "%.2f" % ratio if ratio else "-",
                              "<= 1.2 x peer with a text window", "yes" if ratio and ratio <= 1.2 else "no"))
            if isinstance(bare, dict) and bare["rss"]:
                self.rows.append(("  the same beside the bare tray peer (no window)", "%.1f MiB" % (ours["rss"] / 1024.0),
                                  "%.1f MiB" % (bare["rss"] / 1024.0), "%.2f" % (ours["rss"] / bare["rss"]),
                                  "(for comparison)", "-"))
            self.rows.append((label + "wake-ups per minute", "%.1f" % ours["wakeups"], "%.1f" % peer["wakeups"], "-",
                              "<= 2 / min", "yes" if ours["wakeups"] <= 2.0 else "no"))

    def print(self):
        heads = ("Action", "Ours: median (min-max)", "Floor / peer: median (min-max)", "Ratio", "Target", "Within target")
        widths = [max(len(str(row[i])) for row in self.rows + [heads]) for i in range(len(heads))]
        line = "+-" + "-+-".join("-" * w for w in widths) + "-+"
        print(line)
        print("| " + " | ".join(h.ljust(w) for h, w in zip(heads, widths)) + " |")
        print(line)
        for row in self.rows:
            print("| " + " | ".join(str(c).ljust(w) for c, w in zip(row, widths)) + " |")
        print(line)


def pick(results, name):
    values, error = results
    if values is None:
        return error
    return values.get(name, "n/a (not measured)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--repetitions", type=int, default=9)
    parser.add_argument("--starts", type=int, default=7)
    parser.add_argument("--idle-seconds", type=int, default=60)
    parser.add_argument("--results")
    parser.add_argument("--only", help="comma-separated parts to run: store, tracker, photo, report, interchange, "
                        "carddav, starts, idle (all when not given)")
    args = parser.parse_args()
    wanted = set(args.only.split(",")) if args.only else None
    chosen = lambda part: wanted is None or part in wanted
    skipped = (None, "n/a (not run)")
    build = os.path.abspath(args.build)
    results_dir = args.results or os.path.join(build, "bench-results")
    os.makedirs(results_dir, exist_ok=True)
    fixture = os.path.join(build, "bin", "bench_fixture")
    binary = lambda name: os.path.join(build, "bin", name)

    store = run_benchmarks(binary("bench_store"), args.repetitions, results_dir) if chosen("store") else skipped
    tracker = run_benchmarks(binary("bench_tracker"), args.repetitions, results_dir) if chosen("tracker") else skipped
    photo = run_benchmarks(binary("bench_photo"), args.repetitions, results_dir) if chosen("photo") else skipped
    report = run_benchmarks(binary("bench_report"), args.repetitions, results_dir) if chosen("report") else skipped
    interchange = run_benchmarks(binary("bench_interchange"), args.repetitions, results_dir) if chosen("interchange") else skipped
    # Each round of the sync rows waits on Radicale for seconds to minutes: three rounds tell enough.
    carddav = run_benchmarks(binary("bench_carddav"), min(args.repetitions, 3), results_dir) if chosen("carddav") else skipped
    scratch = tempfile.mkdtemp(prefix="vellumar-bench-")
    try:
        print("timing the program starts", file=sys.stderr, flush=True)
        starts = measure_starts(build, fixture, args.starts, scratch) if chosen("starts") else {}
        print("watching the tracker at rest for %d s" % args.idle_seconds, file=sys.stderr, flush=True)
        idle = measure_idle(build, fixture, args.idle_seconds, scratch) if chosen("idle") else {}
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    table = Table()
    table.ratio_row("Load 100,000 contacts into the sorted list (LoadList)", pick(store, "LoadList/ours"),
                    pick(store, "LoadList/floor"), 1.5, "<= 1.5 x floor")
    table.ratio_row("  the same beside abook --convert of the same contacts", pick(store, "LoadList/ours"),
                    pick(store, "LoadList/abook"), 2.0, "<= 2 x abook")
    table.absolute_row("Search keystroke on 100,000, match near the end (FindByPrefix)",
                       pick(store, "FindByPrefix/ours_near_end"), pick(store, "FindByPrefix/floor"), 1.0, "<= 1 ms")
    table.absolute_row("Search keystroke on 100,000, no match (FindByPrefix)",
                       pick(store, "FindByPrefix/ours_no_match"), pick(store, "FindByPrefix/floor"), 1.0, "<= 1 ms")
    table.absolute_row("Duplicate check on 100,000 (isDuplicateName)", pick(store, "IsDuplicateName/ours"), None, 2.0,
                       "<= 2 ms")
    table.ratio_row("Add with 100,000 slots, none free (AddContact)", pick(store, "AddContact/ours"),
                    pick(store, "AddContact/floor"), 1.2, "<= 1.2 x floor")
    table.ratio_row("Birthday scan of 100,000 (ScanBirthdays)", pick(tracker, "ScanBirthdays/ours"),
                    pick(tracker, "ScanBirthdays/floor"), 1.5, "<= 1.5 x floor")
    table.part_row("  of which reading the file and matching dates", pick(tracker, "ScanBirthdays/collect_only"),
                   pick(tracker, "ScanBirthdays/floor"))
    table.ratio_row("Photo import of a 4000 x 3000 JPEG (LoadFoto)", pick(photo, "LoadFoto/ours"),
                    pick(photo, "LoadFoto/convert"), 1.0, "<= 1.0 x convert")
    table.ratio_row("Full report of 10,000 contacts to .xlsx", pick(report, "ReportAll/ours"),
                    pick(report, "ReportAll/plain_xlsxwriter"), 1.5, "<= 1.5 x plain")
    table.ratio_row("Import of 10,000 vCards into an empty book", pick(interchange, "ImportVCard/ours"),
                    pick(interchange, "ImportVCard/abook"), 2.0, "<= 2 x abook")
    table.ratio_row("Export of 100,000 contacts to vCard 3.0", pick(interchange, "ExportVCard/ours"),
                    pick(interchange, "ExportVCard/floor"), 2.0, "<= 2 x floor")
    table.ratio_row("Export of 100,000 contacts to CSV", pick(interchange, "ExportCsv/ours"),
                    pick(interchange, "ExportCsv/floor"), 2.0, "<= 2 x floor")
    table.part_row("  the floor's reading of the book alone", pick(interchange, "Export/read_once"),
                   pick(interchange, "ExportVCard/floor"))
    table.part_row("First sync of 500 contacts into an empty collection (local Radicale)",
                   pick(carddav, "FirstSync/ours"), pick(carddav, "FirstSync/floor"), "(beside plain PUTs)")
    table.part_row("Sync of 10 changes each way in a book of 2,000 (local Radicale)",
                   pick(carddav, "IncrementalSync/ours"), pick(carddav, "IncrementalSync/floor"),
                   "(beside 10 plain GETs + PUTs)")
    table.start_rows(starts)
    table.idle_rows(idle)
    print("Load average at the end: %.2f %.2f %.2f (on %d cores)" % (os.getloadavg() + (os.cpu_count(),)))
    table.print()
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""What a person waits for, as whole processes: tavrik-frame and tavrik-preview against Qt's
own programs doing the same, each beside its anchor in one run.

    bench/whole_process_bench.py [--build-dir build] [--runs 7] [--cases CASE ...]
                                 [--file-list-sizes 20000 100000 500000]
                                 [--layout-sizes 1000 5000 10000] [--device-sizes 10000]
                                 [--export-sizes 10000 100000] [--tabbed 20 250]
                                 [--base DIR] [--out FILE]

Cases (all of them unless --cases names some):
  startup-frame    tavrik-frame --timing on a profile whose default path is an empty folder,
                   against tavrik_bench_qfiledialog --timing on the same folder; both
                   start-up cases also split the start into before main (the process
                   started and its libraries loaded) and from main until shown
  startup-preview  tavrik-preview --timing on a description of one text control, against
                   tavrik_bench_uiloader on the .ui form of its four widgets
  file-list        for each --file-list-sizes (folders with 5 % *.eds entries, the others
                   .dcf and .txt): tavrik-frame --timing on the folder until its list holds
                   every *.eds entry, against tavrik_bench_qfiledialog --timing until its
                   list does, and the readdir floor (tavrik_bench_file_list --floor)
  layout           for each --layout-sizes: tavrik-preview --timing on one view of N text
                   controls (label, unit, validator), against tavrik_bench_uiloader on the
                   same widgets as a .ui form and tavrik_bench_widgets_floor N
  tabbed           tavrik-preview --timing on a tabbed container of --tabbed PAGES pages of
                   PER-PAGE labelled text controls (the `layout` case's), against
                   tavrik_bench_uiloader on the same pages in a QTabWidget as a .ui form
  device           tavrik-preview --timing --device on the biggest real device file
                   (tests/data/devices/ros2-cia402-slave.eds) and for each --device-sizes on
                   a generated EDS (as big-device), against the same preview on the layout
                   description made from it, written out before
  big-device       for each --device-sizes (a generated EDS of N variables, records of 200
                   sub-indices, as bench/device_file_bench.py writes them): tavrik-frame
                   --timing --device on it, the export dialog shown, against the same frame
                   on the built-in demo device
  parameters       for each --device-sizes: tavrik-frame --timing --device --function
                   parameters, the device's parameters view shown, against tavrik-preview
                   --timing --device on the same file
  dcf-export       for each --export-sizes: tavrik-frame --device on a DCF of N variables,
                   each with its ParameterValue (the values set), and a script that exports
                   the DCF; start to exit, against the same frame exporting the built-in demo
                   device (what start-up and the dialog cost); the reference is python
                   canopen reading and writing such a DCF (0.51 s for 10 000, 9.7 s for
                   100 000 on this kind of machine)

Within a case the programs take turns, run by run (A B A B ...), so that a drift of the
machine's speed touches them alike. Every process runs on the offscreen platform with a
configuration folder of its own. Start to shown is the wall clock from starting the process
until its "shown" line arrives on standard error (read as it comes); released is the
program's own figure, from the close until every window is gone; peak memory is the
process's maximum resident size (wait4). Every timed process must exit 0 having said both
lines, else the benchmark stops. The floor reports the milliseconds it spent reading inside
its process.

Prints a markdown table (min / median / max of the runs; the ratio is taken run by run) and
writes every run to a JSON file (default $TMPDIR/tavrik-whole-process/results.json). The
folders and documents are made under --base (default $TMPDIR/tavrik-whole-process), outside
the repository. Nothing here judges a time.
"""

import argparse
import json
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPOSITORY = Path(__file__).resolve().parent.parent
CASES = ("startup-frame", "startup-preview", "file-list", "layout", "tabbed", "device",
         "big-device",
         "parameters", "dcf-export")
# The biggest of the device files written by others.
DEVICE = REPOSITORY / "tests" / "data" / "devices" / "ros2-cia402-slave.eds"
TIMEOUT_S = 300
EDS_PERCENT = 5


def parse_args():
    parser = argparse.ArgumentParser(
        description=__doc__.splitlines()[0], formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="\n".join(__doc__.splitlines()[1:]))
    parser.add_argument("--build-dir", type=Path, default=REPOSITORY / "build")
    parser.add_argument("--runs", type=int, default=7, help="runs of each program (5 to 9 "
                        "give a median worth quoting; fewer for a quick look)")
    parser.add_argument("--cases", nargs="+", choices=CASES, default=list(CASES))
    parser.add_argument("--file-list-sizes", type=int, nargs="+", default=[20000, 100000, 500000])
    parser.add_argument("--layout-sizes", type=int, nargs="+", default=[1000, 5000, 10000],
                        help="text controls in the view (a description builds at most 10000)")
    parser.add_argument("--device-sizes", type=int, nargs="+", default=[10000],
                        help="variables of the generated device shown")
    parser.add_argument("--export-sizes", type=int, nargs="+", default=[10000, 100000],
                        help="variables of the generated DCF exported, each with a value set")
    parser.add_argument("--tabbed", type=int, nargs=2, default=[20, 250],
                        metavar=("PAGES", "PER_PAGE"),
                        help="pages of the tabbed container and labelled controls on each")
    parser.add_argument("--base", type=Path, default=None)
    parser.add_argument("--out", type=Path, default=None)
    args = parser.parse_args()
    if args.runs < 1:
        parser.error("--runs must be at least 1")
    if min(args.file_list_sizes + args.layout_sizes + args.device_sizes + args.export_sizes +
           args.tabbed) < 1:
        parser.error("sizes must be at least 1")
    args.build_dir = args.build_dir.resolve()
    tmp = Path(os.environ.get("TMPDIR") or "/tmp")
    args.base = (args.base or tmp / "tavrik-whole-process").resolve()
    if args.base == REPOSITORY or REPOSITORY in args.base.parents:
        parser.error(f"--base {args.base} lies inside the repository")
    args.out = (args.out or args.base / "results.json").resolve()
    return args


class Failure(Exception):
    pass


def run_process(command, env, cwd):
    """Starts COMMAND with its own configuration folder and reads its standard error as it
    comes. Answers the exit status, standard error, peak resident KB, and the seconds from
    the start until the "shown" line arrived (None without one) and until the exit."""
    with tempfile.TemporaryDirectory(dir=cwd, prefix="config-") as config:
        env = dict(env, XDG_CONFIG_HOME=config)
        start = time.monotonic()
        process = subprocess.Popen(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                   bufsize=0, start_new_session=True)
        fd = process.stderr.fileno()
        err = b""
        shown_s = None
        deadline = start + TIMEOUT_S
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                os.killpg(process.pid, signal.SIGKILL)
                break
            ready, _, _ = select.select([fd], [], [], left)
            if not ready:
                continue
            chunk = os.read(fd, 65536)
            now = time.monotonic()
            if not chunk:
                break
            err += chunk
            if shown_s is None and (err.startswith(b"shown ") or b"\nshown " in err):
                shown_s = now - start
        process.stderr.close()
        _, status, usage = os.wait4(process.pid, 0)
        exit_s = time.monotonic() - start
        return {"status": os.waitstatus_to_exitcode(status), "stderr": err.decode(errors="replace"),
                "max_rss_kb": usage.ru_maxrss, "shown_s": shown_s, "exit_s": exit_s}


def timing_lines(stderr):
    """The figures of the "shown MS" and "released MS" lines; other lines are the
    platform's remarks."""
    found = {}
    for line in stderr.splitlines():
        words = line.split()
        if len(words) == 2 and words[0] in ("shown", "released"):
            try:
                found[words[0]] = float(words[1])
            except ValueError:
                pass
    return found


class Bench:
    def __init__(self, args):
        self.args = args
        self.bin = args.build_dir / "bin"
        self.work = Path(tempfile.mkdtemp(prefix="tavrik-whole-process-"))
        runtime = self.work / "runtime"
        runtime.mkdir(mode=0o700)
        self.env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=str(runtime),
                        TAVRIK_REGISTRY=str(self.work / "registry.ini"))

    def program(self, name):
        return str(self.bin / name)

    def timed(self, label, command):
        result = run_process(command, self.env, self.work)
        lines = timing_lines(result["stderr"])
        if result["status"] != 0 or "shown" not in lines or "released" not in lines \
                or result["shown_s"] is None:
            raise Failure(f"{label}: {' '.join(command)} exited {result['status']} "
                          f"without both lines: {result['stderr'].strip()}")
        # What the process spent before its main began: the start of the process and the
        # dynamic loader with every library the program needs.
        return {"start_to_shown_ms": result["shown_s"] * 1000,
                "shown_own_ms": lines["shown"],
                "before_main_ms": result["shown_s"] * 1000 - lines["shown"],
                "released_ms": lines["released"],
                "exit_ms": result["exit_s"] * 1000, "max_rss_kb": result["max_rss_kb"]}

    def exported(self, label, command, written):
        """A run that ends by itself once the file is written: start to exit."""
        written.unlink(missing_ok=True)
        result = run_process(command, self.env, self.work)
        if result["status"] != 0 or not written.exists():
            raise Failure(f"{label}: {' '.join(command)} exited {result['status']} "
                          f"without writing {written}: {result['stderr'].strip()[-2000:]}")
        return {"exit_ms": result["exit_s"] * 1000, "max_rss_kb": result["max_rss_kb"]}

    def export_dcf(self, device, name):
        """tavrik-frame exporting DEVICE (None: the built-in one) as out/NAME.dcf."""
        out = self.work / "out"
        out.mkdir(exist_ok=True)
        script = self.work / f"export-{name}.script"
        script.write_text(f"folder {out}\ntype 207 {name}\nchoose 210 1\nanswer yes\n"
                          "press ok\n")
        command = [self.program("tavrik-frame"), "--script", str(script)]
        if device:
            command += ["--device", str(device)]
        return command, out / f"{name}.dcf"

    def floor(self, folder):
        command = [self.program("tavrik_bench_file_list"), "--floor", str(folder), "*.eds"]
        done = subprocess.run(command, env=self.env, cwd=self.work, capture_output=True,
                              text=True, timeout=TIMEOUT_S)
        if done.returncode != 0:
            raise Failure(f"floor exited {done.returncode}: {done.stderr.strip()}")
        return {"floor_ms": json.loads(done.stdout)["floor_ms"]}

    def frame(self, folder):
        profile = self.work / f"profile-{folder.name}.json"
        profile.write_text(json.dumps({"defaultPath": str(folder / "device.eds"),
                                       "answers": "no"}))
        return [self.program("tavrik-frame"), "--component", self.program("libTavrik.so"),
                "--dtm", str(profile), "--timing"]


def make_folders(base, sizes):
    lines = subprocess.run(
        [sys.executable, str(REPOSITORY / "scripts" / "make-file-list-folders"), "--base",
         str(base), "--eds-percent", str(EDS_PERCENT)] + [str(s) for s in sizes],
        check=True, capture_output=True, text=True).stdout.splitlines()
    folders = {}
    for line in lines:
        size, folder, eds, _dcf, _txt = line.split()
        folders[int(size)] = (Path(folder), int(eds))
    return folders


def make_layouts(base, sizes):
    folder = base / "layouts"
    folder.mkdir(parents=True, exist_ok=True)
    made = {}
    for size in sizes:
        xml, ui = folder / f"labelled-{size}.xml", folder / f"labelled-{size}.ui"
        subprocess.run([sys.executable, str(REPOSITORY / "bench" / "make_big_layouts.py"),
                        "labelled", str(size), str(xml), "--ui", str(ui)], check=True)
        made[size] = (xml, ui)
    return made


def make_devices(base, sizes, configured):
    """Generated device files of SIZES variables, as bench/device_file_bench.py writes them:
    EDS files, or DCF files whose every variable has its ParameterValue. Written by a child:
    a child forked from this process would start from its peak resident size, and the lines
    of 100 000 variables would make that the floor of every peak measured."""
    folder = base / "devices"
    folder.mkdir(parents=True, exist_ok=True)
    made = {}
    for size in sizes:
        path = folder / f"records-{size}.{'dcf' if configured else 'eds'}"
        subprocess.run([sys.executable, "-c",
                        "import sys; sys.path.insert(0, sys.argv[1]); import device_file_bench as d; "
                        "d.write(__import__('pathlib').Path(sys.argv[2]), "
                        "d.records(int(sys.argv[3]), sys.argv[4] == '1'))",
                        str(REPOSITORY / "bench"), str(path), str(size), "1" if configured else "0"],
                       check=True)
        made[size] = path
    return made


def cases(args, bench):
    """Each case: its name, and the programs that take turns in it as (role, label, run)."""
    chosen = []
    folders = {}
    layouts = {}
    if "file-list" in args.cases:
        folders = make_folders(args.base, args.file_list_sizes)
    layout_sizes = ([1] if "startup-preview" in args.cases else []) + \
        (args.layout_sizes if "layout" in args.cases else [])
    if layout_sizes:
        layouts = make_layouts(args.base, sorted(set(layout_sizes)))
    qfd = bench.program("tavrik_bench_qfiledialog")
    uiloader = bench.program("tavrik_bench_uiloader")

    if "startup-frame" in args.cases:
        empty = args.base / "empty"
        shutil.rmtree(empty, ignore_errors=True)
        empty.mkdir(parents=True)
        chosen.append(("startup-frame", None, [
            ("ours", "tavrik-frame", lambda: bench.timed("tavrik-frame", bench.frame(empty))),
            ("anchor", "QFileDialog", lambda: bench.timed(
                "QFileDialog", [qfd, "--timing", str(empty), "0"]))]))
    if "startup-preview" in args.cases:
        one_xml, one_ui = layouts[1]
        chosen.append(("startup-preview", None, [
            ("ours", "tavrik-preview", lambda: bench.timed(
                "tavrik-preview", [bench.program("tavrik-preview"), "--timing", str(one_xml)])),
            ("anchor", "QUiLoader", lambda: bench.timed("QUiLoader", [uiloader, str(one_ui)]))]))
    for size in args.file_list_sizes if "file-list" in args.cases else []:
        folder, eds = folders[size]
        bench.floor(folder)  # the folder in the page cache for every program alike
        chosen.append((f"file-list {size}", size, [
            ("ours", "tavrik-frame", lambda f=folder: bench.timed("tavrik-frame", bench.frame(f))),
            ("anchor", "QFileDialog", lambda f=folder, e=eds: bench.timed(
                "QFileDialog", [qfd, "--timing", str(f), str(e)])),
            ("floor", "readdir floor", lambda f=folder: bench.floor(f))]))
    for size in args.layout_sizes if "layout" in args.cases else []:
        xml, ui = layouts[size]
        chosen.append((f"layout {size}", size, [
            ("ours", "tavrik-preview", lambda x=xml: bench.timed(
                "tavrik-preview", [bench.program("tavrik-preview"), "--timing", str(x)])),
            ("anchor", "QUiLoader", lambda u=ui: bench.timed("QUiLoader", [uiloader, str(u)])),
            ("floor", "widgets floor", lambda s=size: bench.timed(
                "widgets floor", [bench.program("tavrik_bench_widgets_floor"), str(s)]))]))
    if "tabbed" in args.cases:
        pages, per_page = args.tabbed
        folder = args.base / "layouts"
        folder.mkdir(parents=True, exist_ok=True)
        xml, ui = folder / f"tabbed-{pages}x{per_page}.xml", folder / f"tabbed-{pages}x{per_page}.ui"
        subprocess.run([sys.executable, str(REPOSITORY / "bench" / "make_big_layouts.py"),
                        "tabbed", str(pages), str(xml), "--ui", str(ui), "--per-page",
                        str(per_page)], check=True)
        chosen.append((f"tabbed {pages} x {per_page}", pages * per_page, [
            ("ours", "tavrik-preview", lambda x=xml: bench.timed(
                "tavrik-preview", [bench.program("tavrik-preview"), "--timing", str(x)])),
            ("anchor", "QUiLoader", lambda u=ui: bench.timed("QUiLoader", [uiloader, str(u)]))]))
    device_sizes = args.device_sizes if {"big-device", "parameters", "device"} & set(args.cases) \
        else []
    devices = make_devices(args.base, device_sizes, False)
    if "device" in args.cases:
        preview = bench.program("tavrik-preview")
        shown = [(f"device {DEVICE.name}", None, DEVICE)] + \
            [(f"preview of {size} variables", size, devices[size]) for size in device_sizes]
        for name, size, device in shown:
            written = bench.work / f"{device.stem}-layout.xml"
            made = subprocess.run([preview, "--check", "--device", str(device), "--write-layout",
                                   str(written)], env=bench.env, cwd=bench.work,
                                  capture_output=True, text=True, timeout=TIMEOUT_S)
            if made.returncode != 0:
                raise Failure(f"the layout of {device.name} was not made: "
                              f"{made.stdout}{made.stderr}")
            chosen.append((name, size, [
                ("ours", "tavrik-preview --device", lambda d=device: bench.timed(
                    "tavrik-preview --device", [preview, "--timing", "--device", str(d)])),
                ("anchor", "its layout written out", lambda w=written: bench.timed(
                    "tavrik-preview", [preview, "--timing", str(w)]))]))
    empty = args.base / "empty"
    empty.mkdir(parents=True, exist_ok=True)
    frame = bench.frame(empty)
    for size in device_sizes if "big-device" in args.cases else []:
        device = ["--device", str(devices[size])]
        chosen.append((f"device of {size} variables", size, [
            ("ours", "tavrik-frame --device", lambda d=device: bench.timed(
                "tavrik-frame --device", frame + d)),
            ("anchor", "the demo device", lambda: bench.timed("tavrik-frame", frame))]))
    for size in device_sizes if "parameters" in args.cases else []:
        device = ["--device", str(devices[size])]
        chosen.append((f"parameters of {size} variables", size, [
            ("ours", "tavrik-frame --function parameters", lambda d=device: bench.timed(
                "tavrik-frame --function parameters", frame + d + ["--function", "parameters"])),
            ("anchor", "tavrik-preview --device", lambda d=device: bench.timed(
                "tavrik-preview --device", [bench.program("tavrik-preview"), "--timing"] + d))]))
    export_sizes = args.export_sizes if "dcf-export" in args.cases else []
    configured = make_devices(args.base, export_sizes, True)
    for size in export_sizes:
        ours, written = bench.export_dcf(configured[size], f"dcf-{size}")
        demo, demo_written = bench.export_dcf(None, "demo")
        chosen.append((f"DCF export of {size} values set", size, [
            ("ours", "tavrik-frame --device", lambda c=ours, w=written: bench.exported(
                "tavrik-frame --device", c, w)),
            ("anchor", "the demo device", lambda c=demo, w=demo_written: bench.exported(
                "tavrik-frame", c, w))]))
    return chosen


def spread(values, unit=""):
    if not values:
        return "-"
    low, mid, high = min(values), statistics.median(values), max(values)
    if unit == "MB":
        return f"{low / 1024:.0f} / {mid / 1024:.0f} / {high / 1024:.0f} MB"
    if unit == "x":
        return f"{low:.2f} / {mid:.2f} / {high:.2f}"
    return f"{low:.1f} / {mid:.1f} / {high:.1f} ms"


def table_rows(name, runs):
    """Markdown rows: ours against each other program, for every figure they share."""
    rows = []
    ours = runs["ours"]
    figures = (("start to shown", "start_to_shown_ms", ""), ("released", "released_ms", ""),
               ("start to exit", "exit_ms", ""), ("peak memory", "max_rss_kb", "MB"))
    # A run that exits by itself (an export) has no "shown" line: its exit is the figure.
    timed_by_exit = "start_to_shown_ms" not in ours[0]
    figures = tuple(f for f in figures if (f[1] == "exit_ms") == timed_by_exit or f[2] == "MB")
    if name.startswith("startup"):
        # Where a start goes: before main (process start, loader) and from main until shown.
        figures = figures[:1] + (("before main", "before_main_ms", ""),
                                 ("main to shown", "shown_own_ms", "")) + figures[1:]
    for role, label in (("anchor", runs["labels"]["anchor"]), ("floor", runs["labels"].get("floor"))):
        others = runs.get(role)
        if not others:
            continue
        if "floor_ms" in others[0]:
            floor = [o["floor_ms"] for o in others]
            shown = [a["start_to_shown_ms"] for a in ours]
            rows.append((f"{name}: start to shown / {label} (in-process read)", spread(shown),
                         spread(floor), spread([a / b for a, b in zip(shown, floor)], "x")))
            continue
        for what, key, unit in figures:
            a = [o[key] for o in ours]
            b = [o[key] for o in others]
            rows.append((f"{name}: {what} vs {label}", spread(a, unit), spread(b, unit),
                         spread([x / y for x, y in zip(a, b) if y], "x")))
    return rows


def main():
    args = parse_args()
    needed = ["tavrik-frame", "tavrik-preview", "libTavrik.so", "tavrik_bench_qfiledialog",
              "tavrik_bench_file_list", "tavrik_bench_uiloader", "tavrik_bench_widgets_floor"]
    missing = [p for p in needed if not (args.build_dir / "bin" / p).exists()]
    if missing:
        print(f"whole_process_bench: missing in {args.build_dir / 'bin'}: {', '.join(missing)}; "
              f"build first (make build; tavrik_bench_uiloader needs qt6-tools-dev)",
              file=sys.stderr)
        return 2
    if args.runs < 5:
        print(f"whole_process_bench: {args.runs} runs are a quick look; quote 5 to 9",
              flush=True)
    bench = Bench(args)
    try:
        return measure(args, bench)
    except Failure as failure:
        print(f"whole_process_bench: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(bench.work, ignore_errors=True)


def measure(args, bench):
    results = []
    for name, size, programs in cases(args, bench):
        runs = {role: [] for role, _, _ in programs}
        runs["labels"] = {role: label for role, label, _ in programs}
        for index in range(args.runs):
            for role, _, run in programs:
                runs[role].append(run())
            key = "start_to_shown_ms" if "start_to_shown_ms" in runs["ours"][-1] else "exit_ms"
            print(f"  {name} run {index + 1}: ours {runs['ours'][-1][key]:.1f} ms, "
                  f"{programs[1][1]} {runs['anchor'][-1][key]:.1f} ms", flush=True)
        results.append({"case": name, "size": size, "runs": runs})

    args.out.parent.mkdir(parents=True, exist_ok=True)
    args.out.write_text(json.dumps({"runs_per_program": args.runs, "eds_percent": EDS_PERCENT,
                                    "build_dir": str(args.build_dir), "results": results},
                                   indent=1))
    print()
    print(f"min / median / max of {args.runs} runs; the ratio ours / other, run by run")
    print()
    print("| what | ours | anchor | ratio |")
    print("|---|---|---|---|")
    for result in results:
        for row in table_rows(result["case"], result["runs"]):
            print("| " + " | ".join(row) + " |")
    print(f"\nevery run: {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

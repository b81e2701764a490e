#!/usr/bin/env python3
"""The file list against Qt's own file dialog, as whole processes, on folders of many files.

    bench/file_list_bench.py [--build-dir build-j] [--runs 7] [--sizes 1000 20000 100000]
                             [--base DIR] [--out DIR] [--plot PNG] [--tavrik-mode MODE]

For every folder size (made by scripts/make-file-list-folders under --base) and every run,
in turn:
  - tavrik-frame with a device profile whose default path lies in the folder, so that the
    export dialog opens on it with the EDS filter. MODE "dump" (the default) runs the script
    command `dump`, which first lets the file list finish; the time is from the start of the
    process until the dump was written, and the dump must hold every *.eds entry. MODE
    "screenshot" uses `--screenshot` and the time the picture was written; the frame waits
    for the list's ListingComplete before it takes the picture, but the rows cannot be
    checked. A dump that comes short stops the benchmark.
  - tavrik_bench_qfiledialog: the non-native QFileDialog on the same folder with "*.eds";
    from the start of the process until its list shows every matching entry.
  - tavrik_bench_file_list: CFileList in its own process: listing, the longest UI stall while
    reading, the switch to "*.dcf".
  - the floor (tavrik_bench_file_list --floor): readdir, stat, filter and sort.
Peak memory is the maximum resident size of each process (wait4). Every figure is the median
of the runs. Results go to OUT/file-list-bench.csv and .json, the plot to PNG (default
OUT/file-list-bench.png). Nothing here judges a time; the aims are printed beside the
figures for the reader.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPOSITORY = Path(__file__).resolve().parent.parent
TIMEOUT_S = 180


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", type=Path, default=REPOSITORY / "build")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--sizes", type=int, nargs="+", default=[1000, 20000, 100000])
    parser.add_argument("--base", type=Path, default=None,
                        help="where the folders are made (default $TMPDIR/tavrik-file-list)")
    parser.add_argument("--out", type=Path, default=None,
                        help="folder for the CSV and JSON (default BASE/results)")
    parser.add_argument("--plot", type=Path, default=None)
    parser.add_argument("--tavrik-mode", choices=["dump", "screenshot"], default="dump")
    args = parser.parse_args()
    if args.runs < 1:
        parser.error("--runs must be at least 1")
    args.build_dir = args.build_dir.resolve()
    if args.base is None:
        args.base = Path(os.environ.get("TMPDIR") or "/tmp") / "tavrik-file-list"
    args.base = args.base.resolve()
    if args.out is None:
        args.out = args.base / "results"
    return args


def make_folders(base, sizes):
    lines = subprocess.run(
        [sys.executable, str(REPOSITORY / "scripts" / "make-file-list-folders"), "--base",
         str(base)] + [str(s) for s in sizes],
        check=True, capture_output=True, text=True).stdout.split("\n")
    folders = {}
    for line in filter(None, lines):
        size, folder, eds, dcf, _txt = line.split()
        folders[int(size)] = (Path(folder), int(eds), int(dcf))
    return folders


def run(command, env, cwd):
    """Starts COMMAND, waits for it; answers (start ns realtime, start ns monotonic,
    exit seconds, max RSS KB, status, stdout, stderr). Every process gets a configuration
    folder of its own: QFileDialog would otherwise read the folders of its saved history as
    well (and the earlier runs' folders are in it)."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.TemporaryDirectory(dir=cwd, prefix="config-") as config:
        env = dict(env, XDG_CONFIG_HOME=config)
        start_real = time.time_ns()
        start_mono = time.monotonic_ns()
        process = subprocess.Popen(command, env=env, cwd=cwd, stdout=out, stderr=err)
        deadline = time.monotonic() + TIMEOUT_S
        while True:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() > deadline:
                process.kill()
                pid, status, usage = os.wait4(process.pid, 0)
                break
            time.sleep(0.002)
        exit_s = (time.monotonic_ns() - start_mono) / 1e9
        process.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        return (start_real, start_mono, exit_s, usage.ru_maxrss, process.returncode,
                out.read().decode(errors="replace"), err.read().decode(errors="replace"))


class Bench:
    def __init__(self, args):
        self.args = args
        self.bin = args.build_dir / "bin"
        self.work = Path(tempfile.mkdtemp(prefix="tavrik-file-list-bench-"))
        runtime = self.work / "runtime"
        runtime.mkdir(mode=0o700)
        self.env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                        XDG_RUNTIME_DIR=str(runtime),
                        TAVRIK_REGISTRY=str(self.work / "registry.ini"))
        self.mode = args.tavrik_mode
        self.notes = []

    def tavrik(self, folder, expected, index):
        profile = self.work / "profile.json"
        profile.write_text(json.dumps({"defaultPath": str(folder / "device.eds"),
                                       "answers": "no"}))
        command = [str(self.bin / "tavrik-frame"), "--component",
                   str(self.bin / "libTavrik.so"), "--dtm", str(profile)]
        if self.mode == "dump":
            target = self.work / f"dump-{index}.json"
            script = self.work / "listed.script"
            script.write_text(f"dump {target}\n")
            command += ["--script", str(script)]
        else:
            target = self.work / f"screenshot-{index}.png"
            command += ["--screenshot", str(target)]
        if target.exists():
            target.unlink()
        start_real, _, exit_s, rss, status, _, err = run(command, self.env, self.work)
        if status != 0 or not target.exists():
            raise RuntimeError(f"tavrik-frame exited {status}: {err.strip()}")
        listed_s = (target.stat().st_mtime_ns - start_real) / 1e9
        rows = None
        if self.mode == "dump":
            dump = json.loads(target.read_text())
            for widget in dump["widgets"]:
                if widget.get("objectName") == "205":
                    rows = len(widget.get("entries", []))
            if rows != expected:
                # The script waits at most 5 s for the list; a short dump is no measurement.
                raise RuntimeError(f"{folder}: the dump held {rows} of {expected} entries")
        target.unlink()
        return {"listed_s": listed_s, "exit_s": exit_s, "max_rss_kb": rss, "rows": rows,
                "mode": self.mode}

    def qfiledialog(self, folder, expected):
        command = [str(self.bin / "tavrik_bench_qfiledialog"), str(folder), str(expected)]
        _, start_mono, exit_s, rss, status, out, err = run(command, self.env, self.work)
        if status != 0:
            raise RuntimeError(f"tavrik_bench_qfiledialog exited {status}: {err.strip()}")
        words = out.split()
        listed_ns = int(words[words.index("listed") + 1])
        rows = int(words[words.index("rows") + 1])
        return {"listed_s": (listed_ns - start_mono) / 1e9, "exit_s": exit_s,
                "max_rss_kb": rss, "rows": rows}

    def probe(self, folder, eds, dcf):
        command = [str(self.bin / "tavrik_bench_file_list"), str(folder), str(eds), str(dcf)]
        _, _, _, rss, status, out, err = run(command, self.env, self.work)
        if status != 0:
            raise RuntimeError(f"tavrik_bench_file_list exited {status}: {out} {err.strip()}")
        result = json.loads(out.strip().splitlines()[-1])
        result["process_max_rss_kb"] = rss
        if not result.get("rows_as_expected", True):
            note = (f"{folder}: CFileList said complete with {result['listed_rows']} of {eds} "
                    f"*.eds rows, {result['switched_rows']} of {dcf} *.dcf rows")
            if note not in self.notes:
                self.notes.append(note)
                print("  " + note, flush=True)
        return result

    def floor(self, folder):
        command = [str(self.bin / "tavrik_bench_file_list"), "--floor", str(folder), "*.eds"]
        _, _, _, _, status, out, err = run(command, self.env, self.work)
        if status != 0:
            raise RuntimeError(f"floor exited {status}: {err.strip()}")
        return json.loads(out)["floor_ms"] / 1000


def median(results, key):
    values = [r[key] for r in results if r.get(key) is not None]
    return statistics.median(values) if values else None


def fmt_s(value):
    if value is None:
        return "-"
    return f"{value * 1000:.0f} ms" if value < 1 else f"{value:.2f} s"


def main():
    args = parse_args()
    for program in ("tavrik-frame", "libTavrik.so", "tavrik_bench_qfiledialog",
                    "tavrik_bench_file_list", "tavrik_bench_file_list_plot"):
        if not (args.build_dir / "bin" / program).exists():
            print(f"file_list_bench: {args.build_dir / 'bin' / program} is missing; build "
                  f"first (make build BUILD_DIR={args.build_dir.name})", file=sys.stderr)
            return 2
    bench = Bench(args)
    try:
        return measure(args, bench)
    finally:
        shutil.rmtree(bench.work, ignore_errors=True)


def measure(args, bench):
    folders = make_folders(args.base, args.sizes)
    print(f"file_list_bench: {args.runs} runs per size, folders under {args.base}", flush=True)

    rows = []
    for size in args.sizes:
        folder, eds, dcf = folders[size]
        bench.floor(folder)  # the folder in the page cache for every program alike
        runs = {"tavrik": [], "qfiledialog": [], "probe": [], "floor": []}
        for index in range(args.runs):
            runs["tavrik"].append(bench.tavrik(folder, eds, index))
            runs["qfiledialog"].append(bench.qfiledialog(folder, eds))
            runs["probe"].append(bench.probe(folder, eds, dcf))
            runs["floor"].append({"floor_s": bench.floor(folder)})
            print(f"  {size:>7} run {index + 1}: tavrik {fmt_s(runs['tavrik'][-1]['listed_s'])}, "
                  f"QFileDialog {fmt_s(runs['qfiledialog'][-1]['listed_s'])}", flush=True)
        probe = runs["probe"]
        row = {
            "entries": size,
            "eds_rows": eds,
            "tavrik_s": median(runs["tavrik"], "listed_s"),
            "qfiledialog_s": median(runs["qfiledialog"], "listed_s"),
            "floor_s": median(runs["floor"], "floor_s"),
            "tavrik_exit_s": median(runs["tavrik"], "exit_s"),
            "qfiledialog_exit_s": median(runs["qfiledialog"], "exit_s"),
            "tavrik_max_rss_kb": median(runs["tavrik"], "max_rss_kb"),
            "qfiledialog_max_rss_kb": median(runs["qfiledialog"], "max_rss_kb"),
            "list_listed_s": median(probe, "listed_ms") / 1000,
            "list_read_stall_ms": median(probe, "read_stall_ms"),
            "list_read_stall_worst_ms": max(p["read_stall_ms"] for p in probe),
            "list_switch_ms": median(probe, "switch_ms"),
            "list_switch_stall_ms": median(probe, "switch_stall_ms"),
            "list_completion": probe[0]["completion"],
            "tavrik_mode": runs["tavrik"][-1]["mode"],
            "runs": runs,
        }
        row["ratio"] = row["tavrik_s"] / row["qfiledialog_s"]
        rows.append(row)

    args.out.mkdir(parents=True, exist_ok=True)
    columns = ["entries", "tavrik_s", "qfiledialog_s", "floor_s", "ratio", "tavrik_exit_s",
               "qfiledialog_exit_s", "tavrik_max_rss_kb", "qfiledialog_max_rss_kb",
               "list_listed_s", "list_read_stall_ms", "list_switch_ms"]
    csv_path = args.out / "file-list-bench.csv"
    with open(csv_path, "w") as csv:
        csv.write(",".join(columns) + "\n")
        for row in rows:
            csv.write(",".join(f"{row[c]:.6g}" if isinstance(row[c], float) else str(row[c])
                               for c in columns) + "\n")
    json_path = args.out / "file-list-bench.json"
    json_path.write_text(json.dumps({"runs_per_size": args.runs, "notes": bench.notes,
                                     "results": rows}, indent=1))
    plot = args.plot or args.out / "file-list-bench.png"
    subprocess.run([str(bench.bin / "tavrik_bench_file_list_plot"), str(csv_path), str(plot)],
                   env=bench.env, check=True)

    print()
    print(f"start until listed, median of {args.runs} (tavrik-frame measured by "
          f"{rows[-1]['tavrik_mode']}; the list says complete by {rows[-1]['list_completion']})")
    print(f"{'entries':>8} | {'tavrik':>9} | {'QFileDialog':>11} | {'ratio':>5} | {'floor':>7} |"
          f" {'tavrik RSS':>10} | {'QFD RSS':>8} | {'stall':>7} | {'switch':>8}")
    for row in rows:
        print(f"{row['entries']:>8} | {fmt_s(row['tavrik_s']):>9} | "
              f"{fmt_s(row['qfiledialog_s']):>11} | {row['ratio']:>5.2f} | "
              f"{fmt_s(row['floor_s']):>7} | {row['tavrik_max_rss_kb'] / 1024:>7.0f} MB | "
              f"{row['qfiledialog_max_rss_kb'] / 1024:>5.0f} MB | "
              f"{row['list_read_stall_ms']:>4.0f} ms | {row['list_switch_ms']:>5.1f} ms")
    print("(stall: the longest UI stall while CFileList reads the folder, median of the runs; "
          "switch: SetNameFilter(\"*.dcf\") until complete again, in the probe)")

    by_size = {row["entries"]: row for row in rows}
    print("\naims:")
    for size in (20000, 100000):
        if size in by_size:
            r = by_size[size]["ratio"]
            print(f"  start until listed at {size}: {r:.2f} x QFileDialog (aim at most 0.15): "
                  f"{'met' if r <= 0.15 else 'not met'}")
    if 100000 in by_size:
        big = by_size[100000]
        print(f"  format switch at 100000: {big['list_switch_ms']:.1f} ms (aim under 50 ms): "
              f"{'met' if big['list_switch_ms'] < 50 else 'not met'}")
        print(f"  longest UI stall while reading 100000: {big['list_read_stall_worst_ms']:.0f} ms"
              f" worst of the runs (aim none over 50 ms): "
              f"{'met' if big['list_read_stall_worst_ms'] <= 50 else 'not met'}")
        t, q = big["tavrik_max_rss_kb"], big["qfiledialog_max_rss_kb"]
        print(f"  peak memory at 100000: tavrik-frame {t / 1024:.0f} MB, QFileDialog "
              f"{q / 1024:.0f} MB (aim no higher): {'met' if t <= q else 'not met'}")
    if 20000 in by_size and 100000 in by_size:
        g = by_size[100000]["tavrik_s"] / by_size[20000]["tavrik_s"]
        p = by_size[100000]["list_listed_s"] / by_size[20000]["list_listed_s"]
        print(f"  growth from 20000 to 100000: x {g:.1f} start until listed (with the fixed "
              f"start of the process), x {p:.1f} the listing alone in the probe (linear is x 5)")
    for note in bench.notes:
        print(f"note: {note}")
    print(f"\nresults: {csv_path}, {json_path}; plot: {plot}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

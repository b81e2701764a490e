#!/usr/bin/env python3
"""Device files as whole processes: the export of a device read from its file, and what a
file of compact arrays costs the programs that read it, in time and peak memory.

    bench/device_file_bench.py [--build-dir build] [--runs 3] [--cases CASE ...]
                               [--sizes 10000 100000] [--compact 4096 16384]
                               [--base DIR] [--out FILE]

Cases (all of them unless --cases names some):
  export   for each --sizes (variables, as records of 200 sub-indices) and a file at the
           1 000 000-line bound of a device file: tavrik-frame --device FILE --script that
           exports it, an EDS read and exported as DCF (every variable gains a
           ParameterValue line) and the DCF of the same device exported as EDS (every
           ParameterValue line goes); the script types the name and presses OK, so the
           process reads the file, checks it, makes the device, composes the export,
           writes it and exits
  compact  for each --compact (ARRAYs of CompactSubObj=254, 254 implied sub-indices each):
           tavrik-preview --check --device, tavrik-preview --timing --device and
           tavrik-frame --device exporting the DCF, where peak memory is the figure

Every process runs on the offscreen platform with a configuration folder of its own and
must exit 0 with the file written, else the benchmark stops. Time is the wall clock from
start to exit; peak memory is the process's maximum resident size (wait4). Prints a
markdown table (min / median / max of the runs) and writes every run to a JSON file
(default $TMPDIR/tavrik-device-files/results.json). The device files are made under --base
(default $TMPDIR/tavrik-device-files), outside the repository. Nothing here judges a time.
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
CASES = ("export", "compact")
TIMEOUT_S = 900
MAX_LINES = 1000000
MAX_BYTES = 16 << 20
SUBS_PER_RECORD = 200
EOL = "\r\n"


def parse_args():
    parser = argparse.ArgumentParser(
        description=__doc__.splitlines()[0], formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="\n".join(__doc__.splitlines()[1:]))
    parser.add_argument("--build-dir", type=Path, default=REPOSITORY / "build")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--cases", nargs="+", choices=CASES, default=list(CASES))
    parser.add_argument("--sizes", type=int, nargs="+", default=[10000, 100000])
    parser.add_argument("--compact", type=int, nargs="+", default=[4096, 16384],
                        help="compact arrays in the file (at most 16384: 2000h to 5FFFh)")
    parser.add_argument("--base", type=Path, default=None)
    parser.add_argument("--out", type=Path, default=None)
    args = parser.parse_args()
    if args.runs < 1 or min(args.sizes + args.compact) < 1 or max(args.compact) > 0x4000:
        parser.error("runs and sizes must be at least 1, --compact at most 16384")
    args.build_dir = args.build_dir.resolve()
    tmp = Path(os.environ.get("TMPDIR") or "/tmp")
    args.base = (args.base or tmp / "tavrik-device-files").resolve()
    if args.base == REPOSITORY or REPOSITORY in args.base.parents:
        parser.error(f"--base {args.base} lies inside the repository")
    args.out = (args.out or args.base / "results.json").resolve()
    return args


class Failure(Exception):
    pass


# ---------------------------------------------------------------------------------------------
# The files

def head(lists):
    """[FileInfo], [DeviceInfo], the mandatory objects and the other lists' headers."""
    lines = ["[FileInfo]", "FileName=big.eds", "FileVersion=1", "FileRevision=0",
             "EDSVersion=4.0", "Description=generated", "CreationTime=12:00PM",
             "CreationDate=01-01-2026", "CreatedBy=bench", "ModificationTime=12:00PM",
             "ModificationDate=01-01-2026", "ModifiedBy=bench", "",
             "[DeviceInfo]", "VendorName=Bench", "VendorNumber=0x1", "ProductName=Big",
             "ProductNumber=0x1", "RevisionNumber=0x1", "OrderCode=B"]
    lines += [f"BaudRate_{rate}={1 if rate in (125, 250, 500) else 0}"
              for rate in (10, 20, 50, 125, 250, 500, 800, 1000)]
    lines += ["SimpleBootUpMaster=0", "SimpleBootUpSlave=1", "Granularity=8",
              "DynamicChannelsSupported=0", "GroupMessaging=0", "NrOfRXPDO=0", "NrOfTXPDO=0",
              "LSS_Supported=0", "",
              "[MandatoryObjects]", "SupportedObjects=1", "1=0x1000", "",
              "[1000]", "ParameterName=Device type", "ObjectType=0x7", "DataType=0x0007",
              "AccessType=ro", "DefaultValue=0", "PDOMapping=0", ""]
    for name, indices in lists:
        lines += [f"[{name}]", f"SupportedObjects={len(indices)}"]
        lines += [f"{i + 1}=0x{index:04X}" for i, index in enumerate(indices)]
        lines.append("")
    return lines


def variable(section, name, value, configured):
    lines = [f"[{section}]", f"ParameterName={name}", "ObjectType=0x7", "DataType=0x0007",
             "AccessType=rw", f"DefaultValue={value}", "PDOMapping=0"]
    if configured:
        lines.append(f"ParameterValue={value + 1}")
    return lines + [""]


def records(count, configured):
    """COUNT variables as records of 200 sub-indices (the last one may hold fewer)."""
    indices = [0x2000 + r for r in range((count + SUBS_PER_RECORD - 1) // SUBS_PER_RECORD)]
    lines = head([("ManufacturerObjects", indices)])
    left = count
    for index in indices:
        subs = min(left, SUBS_PER_RECORD)
        left -= subs
        lines += [f"[{index:04X}]", f"ParameterName=Record {index:04X}", "ObjectType=0x9",
                  f"SubNumber={subs + 1}", "",
                  f"[{index:04X}sub0]", "ParameterName=Highest sub-index supported",
                  "ObjectType=0x7", "DataType=0x0005", "AccessType=ro",
                  f"DefaultValue={subs}", "PDOMapping=0", ""]
        for sub in range(1, subs + 1):
            lines += variable(f"{index:04X}sub{sub:X}", f"Value {sub}", sub, configured)
    return lines


def at_the_bound():
    """The most variables whose DCF stays within the line bound."""
    per_variable = len(variable("x", "x", 0, True))
    count = (MAX_LINES - 2000) // per_variable
    while len(records(count, True)) > MAX_LINES:
        count -= SUBS_PER_RECORD
    return count


def compact(count):
    indices = [0x2000 + i for i in range(count)]
    lines = head([("ManufacturerObjects", indices)])
    for index in indices:
        lines += [f"[{index:04X}]", f"ParameterName=Array {index:04X}", "ObjectType=0x8",
                  "CompactSubObj=254", "DataType=0x0007", "AccessType=rw", "DefaultValue=0",
                  "PDOMapping=0", ""]
    return lines


def write(path, lines):
    text = EOL.join(lines) + EOL
    data = text.encode("ascii")
    if len(lines) > MAX_LINES or len(data) > MAX_BYTES:
        raise Failure(f"{path.name}: {len(lines)} lines, {len(data)} bytes: beyond the bound")
    path.write_bytes(data)
    return {"lines": len(lines), "bytes": len(data)}


# ---------------------------------------------------------------------------------------------
# The processes

def run_process(command, env, cwd):
    with tempfile.TemporaryDirectory(dir=cwd, prefix="config-") as config:
        env = dict(env, XDG_CONFIG_HOME=config)
        start = time.monotonic()
        process = subprocess.Popen(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            out, err = process.communicate(timeout=TIMEOUT_S)
        except subprocess.TimeoutExpired:
            process.kill()
            raise Failure(f"{' '.join(command)} ran longer than {TIMEOUT_S} s")
        # communicate() reaped it; its usage is that of the children waited for.
        seconds = time.monotonic() - start
        return process.returncode, out.decode(errors="replace"), err.decode(errors="replace"), \
            seconds


class Bench:
    def __init__(self, args):
        self.args = args
        self.bin = args.build_dir / "bin"
        self.work = Path(tempfile.mkdtemp(prefix="tavrik-device-files-"))
        runtime = self.work / "runtime"
        runtime.mkdir(mode=0o700)
        self.env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=str(runtime),
                        TAVRIK_REGISTRY=str(self.work / "registry.ini"))

    def program(self, name):
        return str(self.bin / name)

    def timed(self, label, command, written=None, statuses=(0,)):
        """Runs COMMAND in a child that reports its own peak memory (wait4 of the one
        process, not the largest of all the children so far)."""
        probe = [sys.executable, "-c",
                 "import os,sys,json,subprocess\n"
                 "p=subprocess.Popen(sys.argv[1:],stdin=subprocess.DEVNULL,"
                 "stdout=subprocess.DEVNULL,stderr=subprocess.PIPE)\n"
                 "err=p.stderr.read()\n"
                 "_,s,u=os.wait4(p.pid,0)\n"
                 "sys.stderr.buffer.write(err)\n"
                 "print(json.dumps({'status':os.waitstatus_to_exitcode(s),"
                 "'max_rss_kb':u.ru_maxrss}))"] + command
        if written:
            written.unlink(missing_ok=True)
        status, out, err, seconds = run_process(probe, self.env, self.work)
        report = json.loads(out.strip().splitlines()[-1]) if status == 0 else None
        if not report or report["status"] not in statuses or (written and not written.exists()):
            raise Failure(f"{label}: {' '.join(command)} failed: {err.strip()[-2000:]}")
        return {"seconds": seconds, "max_rss_kb": report["max_rss_kb"]}

    def export(self, device, format_index, name):
        out = self.work / "out"
        out.mkdir(exist_ok=True)
        extension = "dcf" if format_index else "eds"
        script = self.work / f"export-{name}-{extension}.script"
        lines = [f"folder {out}", f"type 207 {name}"]
        if format_index:
            lines.append("choose 210 1")
        lines += ["answer yes", "press ok"]
        script.write_text("\n".join(lines) + "\n")
        command = [self.program("tavrik-frame"), "--component", self.program("libTavrik.so"),
                   "--device", str(device), "--script", str(script)]
        return command, out / f"{name}.{extension}"


def cases(args, bench):
    """Each case: its name, what its file is, and the programs run on it as (label, run)."""
    chosen = []
    args.base.mkdir(parents=True, exist_ok=True)
    if "export" in args.cases:
        sizes = [(size, f"{size} variables") for size in args.sizes]
        bound = at_the_bound()
        sizes.append((bound, f"{bound} variables, DCF at the line bound"))
        for size, title in sizes:
            eds = args.base / f"records-{size}.eds"
            dcf = args.base / f"records-{size}.dcf"
            eds_info = write(eds, records(size, False))
            dcf_info = write(dcf, records(size, True))
            to_dcf, dcf_out = bench.export(eds, 1, f"out-{size}")
            to_eds, eds_out = bench.export(dcf, 0, f"out-{size}")
            chosen.append((f"export {title}", {"eds": eds_info, "dcf": dcf_info}, [
                ("EDS -> DCF", lambda c=to_dcf, w=dcf_out: bench.timed("EDS -> DCF", c, w)),
                ("DCF -> EDS", lambda c=to_eds, w=eds_out: bench.timed("DCF -> EDS", c, w))]))
    if "compact" in args.cases:
        preview = bench.program("tavrik-preview")
        for count in args.compact:
            path = args.base / f"compact-{count}.eds"
            info = write(path, compact(count))
            export, written = bench.export(path, 1, f"compact-{count}")
            chosen.append((f"compact {count} arrays ({info['bytes'] // 1024} KB)", info, [
                # 1: the check found an error in the layout made.
                ("preview --check --device", lambda p=path: bench.timed(
                    "check", [preview, "--check", "--device", str(p)], statuses=(0, 1))),
                ("preview --timing --device", lambda p=path: bench.timed(
                    "preview", [preview, "--timing", "--device", str(p)])),
                ("frame --device, DCF export", lambda c=export, w=written: bench.timed(
                    "frame", c, w))]))
    return chosen


def spread(values, unit):
    low, mid, high = min(values), statistics.median(values), max(values)
    if unit == "MB":
        return f"{low / 1024:.0f} / {mid / 1024:.0f} / {high / 1024:.0f} MB"
    return f"{low:.2f} / {mid:.2f} / {high:.2f} s"


def main():
    args = parse_args()
    missing = [p for p in ("tavrik-frame", "tavrik-preview", "libTavrik.so")
               if not (args.build_dir / "bin" / p).exists()]
    if missing:
        print(f"device_file_bench: missing in {args.build_dir / 'bin'}: {', '.join(missing)}; "
              f"build first", file=sys.stderr)
        return 2
    bench = Bench(args)
    try:
        results = []
        rows = []
        for name, info, programs in cases(args, bench):
            runs = {label: [] for label, _ in programs}
            for index in range(args.runs):
                for label, run in programs:
                    runs[label].append(run())
                    last = runs[label][-1]
                    print(f"  {name}, {label}, run {index + 1}: {last['seconds']:.2f} s, "
                          f"{last['max_rss_kb'] // 1024} MB", flush=True)
            results.append({"case": name, "file": info, "runs": runs})
            for label, measured in runs.items():
                rows.append((f"{name}: {label}", spread([m["seconds"] for m in measured], "s"),
                             spread([m["max_rss_kb"] for m in measured], "MB")))
    except Failure as failure:
        print(f"device_file_bench: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(bench.work, ignore_errors=True)
    args.out.parent.mkdir(parents=True, exist_ok=True)
    args.out.write_text(json.dumps({"runs_per_program": args.runs,
                                    "build_dir": str(args.build_dir), "results": results},
                                   indent=1))
    print()
    print(f"min / median / max of {args.runs} runs, start to exit")
    print()
    print("| what | time | peak memory |")
    print("|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")
    print(f"\nevery run: {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

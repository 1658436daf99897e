#!/usr/bin/env python3
"""Times whole quillmere runs on synthetic BBS directories and checks them against the targets.

For each size (made by make_bbs.py when missing or made on another day) it runs quillmere in the
BBS directory, each time on a fresh copy of the statistics files, and `wc -l` over the same three
logs, interleaved, after one unmeasured run of each (warm page cache); every figure is the median
of the runs. Costs come from time_run (wall, user+sys CPU, peak resident memory of the process).
The start-up cost is quillmere in an empty directory, where it stops at once with its first
message (no NETLOG.CFG and no NETLOG directory to write one: exit status 2), the least a run can
cost; its runs alternate with the typical day's, so that both see the same load on the machine.

Usage: measure.py --binary QUILLMERE --timer TIME_RUN --work DIR [--runs N] [--sizes a,b]
"""

import argparse
import datetime
import hashlib
import os
import shutil
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LOGS = [os.path.join("GFILES", "NETDAT%d.LOG" % n) for n in (2, 1, 0)]
# Runs per size: the small ones are cheap and noisy, so they get more.
DEFAULT_RUNS = {"typical": 61, "hub": 7, "tenfold": 5}
STARTUP_RUNS = 21
MB = 1024 * 1024


def timed(timer, argv, cwd):
    out = subprocess.run([timer] + argv, cwd=cwd, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=True)
    last = out.stdout.strip().splitlines()[-1]
    fields = dict(item.split("=") for item in last.split())
    return {
        "wall": float(fields["wall"]),
        "cpu": float(fields["user"]) + float(fields["sys"]),
        "rss_kb": int(fields["maxrss_kb"]),
        "status": int(fields["status"]),
    }


def generate(size, root, today):
    stamp_path = os.path.join(root, ".stamp")
    with open(os.path.join(HERE, "make_bbs.py"), "rb") as f:
        stamp = "%s %s %s" % (size, today.strftime("%m-%d-%Y"), hashlib.sha256(f.read()).hexdigest())
    if os.path.exists(stamp_path) and open(stamp_path).read() == stamp:
        return
    shutil.rmtree(root, ignore_errors=True)
    print("generating %s in %s ..." % (size, root), flush=True)
    subprocess.run([sys.executable, os.path.join(HERE, "make_bbs.py"), size, root,
                    "--date", today.strftime("%m-%d-%Y")], check=True)
    # The statistics files as made; every measured run starts again from them.
    shutil.copytree(os.path.join(root, "NETLOG"), os.path.join(root, ".pristine"))
    with open(stamp_path, "w") as f:
        f.write(stamp)


def fresh_statistics(root):
    shutil.rmtree(os.path.join(root, "NETLOG"))
    shutil.copytree(os.path.join(root, ".pristine"), os.path.join(root, "NETLOG"))
    # On disk before the run, as a day-old file would be: otherwise the run's own syncs would
    # also write out the copy just made.
    os.sync()


def output_digest(root):
    h = hashlib.sha256()
    netlog = os.path.join(root, "NETLOG")
    for name in sorted(os.listdir(netlog)):
        h.update(name.encode())
        with open(os.path.join(netlog, name), "rb") as f:
            h.update(f.read())
    return h.hexdigest()


def startup_directory(args):
    root = os.path.join(args.work, "startup")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    return root


def startup_run(args, root):
    r = timed(args.timer, [args.binary], root)
    if r["status"] == 0:
        sys.exit("quillmere did not stop at its first message in the empty directory %s" % root)
    return r


def measure_size(args, size, runs, today, startup_runs=None):
    root = os.path.join(args.work, size)
    generate(size, root, today)
    wc = ["wc", "-l"] + LOGS
    fresh_statistics(root)
    first = timed(args.timer, [args.binary], root)
    if first["status"] != 0:
        sys.exit("quillmere ended with status %d in %s" % (first["status"], root))
    timed(args.timer, wc, root)
    empty = None
    if startup_runs is not None:
        empty = startup_directory(args)
        startup_run(args, empty)
    digests = {output_digest(root)}
    runs_q, runs_wc = [], []
    for _ in range(runs):
        fresh_statistics(root)
        r = timed(args.timer, [args.binary], root)
        if r["status"] != 0:
            sys.exit("quillmere ended with status %d in %s" % (r["status"], root))
        digests.add(output_digest(root))
        runs_q.append(r)
        runs_wc.append(timed(args.timer, wc, root))
        if empty is not None:
            startup_runs.append(startup_run(args, empty))
    log_bytes = sum(os.path.getsize(os.path.join(root, p)) for p in LOGS)
    return {
        "size": size,
        "log_mb": log_bytes / MB,
        "wall": statistics.median(r["wall"] for r in runs_q),
        "cpu": statistics.median(r["cpu"] for r in runs_q),
        "rss_kb": statistics.median(r["rss_kb"] for r in runs_q),
        "wc_wall": statistics.median(r["wall"] for r in runs_wc),
        "wc_cpu": statistics.median(r["cpu"] for r in runs_wc),
        "same_output": len(digests) == 1,
        "runs": runs,
    }


def summary(runs):
    return {
        "runs": len(runs),
        "wall": statistics.median(r["wall"] for r in runs),
        "cpu": statistics.median(r["cpu"] for r in runs),
        "rss_kb": statistics.median(r["rss_kb"] for r in runs),
    }


def ms(seconds):
    return "%.1f ms" % (seconds * 1000)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--timer", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, help="runs per size instead of the defaults")
    parser.add_argument("--sizes", default="typical,hub,tenfold")
    args = parser.parse_args()
    args.binary = os.path.abspath(args.binary)
    args.timer = os.path.abspath(args.timer)
    args.work = os.path.abspath(args.work)
    today = datetime.date.today()

    sizes = args.sizes.split(",")
    results = {}
    startup_runs = []
    for size in sizes:
        alongside = startup_runs if size == "typical" else None
        results[size] = measure_size(args, size, args.runs or DEFAULT_RUNS[size], today, alongside)
    if not startup_runs:
        empty = startup_directory(args)
        startup_run(args, empty)
        startup_runs = [startup_run(args, empty) for _ in range(STARTUP_RUNS)]
    startup = summary(startup_runs)

    print()
    print("quillmere %s, %s, medians of the runs shown" % (args.binary, today.isoformat()))
    header = "%-9s %5s %9s %10s %10s %10s %11s %12s %7s" % (
        "size", "runs", "logs", "wall", "CPU", "peak RSS", "wc -l wall", "wall/wc -l", "output")
    print(header)
    print("-" * len(header))
    for size in sizes:
        r = results[size]
        print("%-9s %5d %6.1f MB %10s %10s %7.1f MB %11s %12.2f %7s" % (
            size, r["runs"], r["log_mb"], ms(r["wall"]), ms(r["cpu"]), r["rss_kb"] / 1024,
            ms(r["wc_wall"]), r["wall"] / r["wc_wall"], "same" if r["same_output"] else "DIFFERS"))
    print("%-9s %5d %9s %10s %10s %7.1f MB %11s %12s %7s" % (
        "start-up", startup["runs"], "-", ms(startup["wall"]), ms(startup["cpu"]),
        startup["rss_kb"] / 1024, "-", "-", "-"))

    targets = []
    if "hub" in results:
        hub = results["hub"]
        ratio = hub["wall"] / hub["wc_wall"]
        targets.append(("1. hub day wall <= 3 x wc -l over its logs", "%.2f x" % ratio, ratio <= 3))
    if "hub" in results and "tenfold" in results:
        ten, hub = results["tenfold"], results["hub"]
        ratio = ten["wall"] / hub["wall"]
        targets.append(("2. tenfold hub wall <= 12 x hub day", "%.2f x" % ratio, ratio <= 12))
        ratio = ten["rss_kb"] / hub["rss_kb"]
        targets.append(("3a. tenfold peak RSS <= 1.2 x hub day", "%.2f x" % ratio, ratio <= 1.2))
        mb = ten["rss_kb"] / 1024
        targets.append(("3b. tenfold peak RSS < 32 MB", "%.1f MB" % mb, mb < 32))
    if "typical" in results:
        ratio = results["typical"]["cpu"] / startup["cpu"]
        targets.append(("4. typical day CPU <= 2 x start-up CPU", "%.2f x" % ratio, ratio <= 2))
    print()
    for name, value, ok in targets:
        print("%-44s %10s  %s" % (name, value, "PASS" if ok else "FAIL"))
    same = all(r["same_output"] for r in results.values())
    if not same:
        print("the statistics files or DAYSTAT.DOC differ between runs of one size")
    return 0 if same and all(ok for _, _, ok in targets) else 1


if __name__ == "__main__":
    sys.exit(main())

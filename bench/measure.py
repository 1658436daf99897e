#!/usr/bin/env python3
"""Times whole quillmere runs on synthetic BBS directories and checks them against the targets.

Every run, measured or not, quillmere and `wc -l` alike, is pinned to one processor with
`taskset -c N`: by default the processor this process may use that was idlest over a short look
at /proc/stat, or the one --cpu names. The figures are that one processor's. Where taskset is
missing the script says so and runs unpinned.

For each size (made by make_bbs.py when missing or made on another day; the steady nights'
previous nights by a run of the quillmere measured) it runs quillmere in the BBS directory, each
time on a fresh copy of the statistics files, and `wc -l` over the same logs (the three NETDAT logs,
or a WWIV 5 system's whole net.log), interleaved, after one unmeasured run of each (warm page
cache; each size's logs are written anew first, see fresh_logs). Every figure is the minimum over
the runs, for quillmere and `wc -l` alike: other work on the machine only ever adds to a run's
time, so the least of several runs is the one nearest the quiet machine's, and every ratio is taken
from minimums. The WWIV 5 sizes' quillmere runs alternate
with each other instead, and their wc -l runs follow apart. Costs come from time_run (wall,
user+sys CPU, peak resident memory of the process). The start-up cost is quillmere in an empty
directory, where it stops at once with its first message (no NETLOG.CFG and no NETLOG directory to
write one: exit status 2), the least a run can cost; its runs alternate with the typical day's, so
that both see the same load on the machine. Every ratio is taken between figures of this one
invocation, and the load average before and after is printed beside them.

The hub day is measured in the benchmark's layout and in two others (hub-spaced, hub-bracketed:
the same fields in the same columns, other words between them; see make_bbs.py), each like the hub.

Usage: measure.py --binary QUILLMERE --timer TIME_RUN --work DIR [--runs N] [--sizes a,b] [--cpu N]
"""

import argparse
import datetime
import hashlib
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LOGS = [os.path.join("GFILES", "NETDAT%d.LOG" % n) for n in (2, 1, 0)]
# A WWIV 5 system's one log, of which a run reads only the end.
WWIV5_LOGS = [os.path.join("gfiles", "net.log")]
# Runs per size: the small ones are cheap and noisy, so they get more.
DEFAULT_RUNS = {"typical": 61, "hub": 7, "hub-spaced": 7, "hub-bracketed": 7, "steady": 7, "tenfold": 5,
                "wwiv5-days": 21, "wwiv5-empty": 21,
                "wwiv5-steady": 21, "wwiv5-decade": 21, "wwiv5-clock": 21}
# The hub's day in the benchmark's layout and in others whose sizes make_bbs.py may make: each
# measured gets the hub day's target.
HUB_LAYOUTS = ("hub", "hub-spaced", "hub-bracketed")
# The sizes whose statistics a previous night's run of the quillmere measured makes.
PREVIOUS_NIGHT = ("steady", "wwiv5-steady")
STARTUP_RUNS = 21
MB = 1024 * 1024


def busy_and_idle(line):
    """The (busy, idle) clock ticks of one cpuN line of /proc/stat."""
    ticks = [int(v) for v in line.split()[1:]]
    idle = ticks[3] + (ticks[4] if len(ticks) > 4 else 0)
    return sum(ticks) - idle, idle


def processor_ticks():
    ticks = {}
    with open("/proc/stat") as f:
        for line in f:
            name = line.split(" ", 1)[0]
            if name.startswith("cpu") and name[3:].isdigit():
                ticks[int(name[3:])] = busy_and_idle(line)
    return ticks


def idlest(allowed):
    """The allowed processor with the most idle time over half a second; the last allowed one when
    /proc/stat cannot be read."""
    try:
        before = processor_ticks()
        time.sleep(0.5)
        after = processor_ticks()
    except (OSError, ValueError, IndexError):
        return allowed[-1]
    known = [cpu for cpu in allowed if cpu in before and cpu in after]
    if not known:
        return allowed[-1]
    return max(known, key=lambda cpu: (after[cpu][1] - before[cpu][1], cpu))


def pinning(requested):
    """The command prefix that pins a run to one processor, and a line saying how runs are made."""
    taskset = shutil.which("taskset")
    if taskset is None:
        print("taskset (util-linux) not found: the runs are NOT pinned to one processor", flush=True)
        return [], "runs not pinned (no taskset)"
    allowed = sorted(os.sched_getaffinity(0))
    if requested is None:
        cpu = idlest(allowed)
    elif requested in allowed:
        cpu = requested
    else:
        sys.exit("processor %d is not one this process may run on (%s)" % (requested, allowed))
    prefix = [taskset, "-c", str(cpu)]
    # The pinning as the kernel holds it for a pinned process.
    status = subprocess.run(prefix + ["cat", "/proc/self/status"], stdout=subprocess.PIPE, text=True,
                            check=True).stdout
    held = [line.split(":", 1)[1].strip() for line in status.splitlines() if line.startswith("Cpus_allowed_list:")]
    if held != [str(cpu)]:
        sys.exit("taskset -c %d did not pin the run: Cpus_allowed_list %s" % (cpu, held))
    return prefix, "every run pinned to processor %d (taskset -c %d)" % (cpu, cpu)


def timed(pin, timer, argv, cwd):
    """One run's costs. taskset pins time_run, whose child (the measured command) inherits the
    pinning, so what is measured is the command alone, not taskset."""
    out = subprocess.run(pin + [timer] + argv, cwd=cwd, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=True)
    last = out.stdout.strip().splitlines()[-1]
    fields = dict(item.split("=") for item in last.split())
    return {
        "wall": float(fields["wall"]),
        "cpu": float(fields["user"]) + float(fields["sys"]),
        "rss_kb": int(fields["maxrss_kb"]),
        "status": int(fields["status"]),
    }


def generate(size, root, today, binary):
    stamp_path = os.path.join(root, ".stamp")
    with open(os.path.join(HERE, "make_bbs.py"), "rb") as f:
        stamp = "%s %s %s" % (size, today.strftime("%m-%d-%Y"), hashlib.sha256(f.read()).hexdigest())
    if os.path.exists(stamp_path) and open(stamp_path).read() == stamp:
        return
    shutil.rmtree(root, ignore_errors=True)
    print("generating %s in %s ..." % (size, root), flush=True)
    # steady's previous night is a run of the quillmere measured; every version makes the same
    # statistics of it, so a directory made by one serves the others on the same day.
    subprocess.run([sys.executable, os.path.join(HERE, "make_bbs.py"), size, root,
                    "--date", today.strftime("%m-%d-%Y")] + (["--binary", binary] if size in PREVIOUS_NIGHT else []),
                   check=True)
    # The statistics files as made; every measured run starts again from them.
    shutil.copytree(os.path.join(root, "NETLOG"), os.path.join(root, ".pristine"))
    with open(stamp_path, "w") as f:
        f.write(stamp)


def fresh_logs(root, size):
    """The size's logs written anew, each over itself, before its runs: the page cache holds a
    file written a while ago in pieces that read a third slower than those of one just written
    (wc -l over the hub's three logs: 11 ms against 7.5 ms on one machine), so that both quillmere
    and wc -l read the logs as a night's run finds them, written that day."""
    for log in logs_of(size):
        path = os.path.join(root, log)
        shutil.copyfile(path, path + ".fresh")
        os.replace(path + ".fresh", path)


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
    r = timed(args.pin, args.timer, [args.binary], root)
    if r["status"] == 0:
        sys.exit("quillmere did not stop at its first message in the empty directory %s" % root)
    return r


def wc_run(args, wc, root):
    r = timed(args.pin, args.timer, wc, root)
    if r["status"] != 0:
        sys.exit("%s ended with status %d in %s" % (" ".join(wc), r["status"], root))
    return r


def logs_of(size):
    return WWIV5_LOGS if size.startswith("wwiv5") else LOGS


def measure_size(args, size, runs, today, startup_runs=None):
    root = os.path.join(args.work, size)
    generate(size, root, today, args.binary)
    fresh_logs(root, size)
    wc = ["wc", "-l"] + logs_of(size)
    fresh_statistics(root)
    first = timed(args.pin, args.timer, [args.binary], root)
    if first["status"] != 0:
        sys.exit("quillmere ended with status %d in %s" % (first["status"], root))
    wc_run(args, wc, root)
    empty = None
    if startup_runs is not None:
        empty = startup_directory(args)
        startup_run(args, empty)
    digests = {output_digest(root)}
    runs_q, runs_wc = [], []
    for _ in range(runs):
        fresh_statistics(root)
        r = timed(args.pin, args.timer, [args.binary], root)
        if r["status"] != 0:
            sys.exit("quillmere ended with status %d in %s" % (r["status"], root))
        digests.add(output_digest(root))
        runs_q.append(r)
        runs_wc.append(wc_run(args, wc, root))
        if empty is not None:
            startup_runs.append(startup_run(args, empty))
    log_bytes = sum(os.path.getsize(os.path.join(root, p)) for p in logs_of(size))
    return least(size, log_bytes, runs_q, runs_wc, digests)


def measure_together(args, sizes, runs, today):
    """The WWIV 5 sizes: their quillmere runs alternate, so that each starts from the same state of
    the machine (a wc -l over a ten-year log between them would leave the processor's caches
    colder for one than for the other), and their wc -l runs follow apart."""
    roots = {size: os.path.join(args.work, size) for size in sizes}
    for size in sizes:
        generate(size, roots[size], today, args.binary)
        fresh_logs(roots[size], size)
        fresh_statistics(roots[size])
        first = timed(args.pin, args.timer, [args.binary], roots[size])
        if first["status"] != 0:
            sys.exit("quillmere ended with status %d in %s" % (first["status"], roots[size]))
    digests = {size: {output_digest(roots[size])} for size in sizes}
    runs_q = {size: [] for size in sizes}
    runs_wc = {size: [] for size in sizes}
    for _ in range(runs):
        for size in sizes:
            fresh_statistics(roots[size])
            r = timed(args.pin, args.timer, [args.binary], roots[size])
            if r["status"] != 0:
                sys.exit("quillmere ended with status %d in %s" % (r["status"], roots[size]))
            digests[size].add(output_digest(roots[size]))
            runs_q[size].append(r)
    for size in sizes:
        wc = ["wc", "-l"] + logs_of(size)
        wc_run(args, wc, roots[size])
        runs_wc[size] = [wc_run(args, wc, roots[size]) for _ in range(runs)]
    results = {}
    for size in sizes:
        log_bytes = sum(os.path.getsize(os.path.join(roots[size], p)) for p in logs_of(size))
        results[size] = least(size, log_bytes, runs_q[size], runs_wc[size], digests[size])
    return results


def least(size, log_bytes, runs_q, runs_wc, digests):
    """A size's figures: the minimum over its runs of each, quillmere's and wc -l's apart."""
    return {
        "size": size,
        "log_mb": log_bytes / MB,
        "wall": min(r["wall"] for r in runs_q),
        "cpu": min(r["cpu"] for r in runs_q),
        "rss_kb": min(r["rss_kb"] for r in runs_q),
        "wc_wall": min(r["wall"] for r in runs_wc),
        "wc_cpu": min(r["cpu"] for r in runs_wc),
        "same_output": len(digests) == 1,
        "digest": min(digests),
        "runs": len(runs_q),
        "wc_runs": len(runs_wc),
    }


def summary(runs):
    return {
        "runs": len(runs),
        "wall": min(r["wall"] for r in runs),
        "cpu": min(r["cpu"] for r in runs),
        "rss_kb": min(r["rss_kb"] for r in runs),
    }


def load_average():
    """The machine's load average over 1, 5 and 15 minutes, as /proc/loadavg gives it."""
    try:
        with open("/proc/loadavg") as f:
            return " ".join(f.read().split()[:3])
    except OSError:
        return "unknown"


def ms(seconds):
    return "%.1f ms" % (seconds * 1000)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--timer", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, help="runs per size instead of the defaults")
    parser.add_argument("--sizes",
                        default="typical,hub,hub-spaced,hub-bracketed,steady,tenfold,wwiv5-days,wwiv5-empty,"
                        "wwiv5-steady,wwiv5-decade",
                        help="sizes to measure; wwiv5-clock as well is measured only when named")
    parser.add_argument("--cpu", type=int, help="the processor to pin every run to (default: the idlest one)")
    args = parser.parse_args()
    args.binary = os.path.abspath(args.binary)
    args.timer = os.path.abspath(args.timer)
    args.work = os.path.abspath(args.work)
    today = datetime.date.today()
    args.pin, pinned = pinning(args.cpu)
    load_before = load_average()

    sizes = args.sizes.split(",")
    unknown = [size for size in sizes if size not in DEFAULT_RUNS]
    if unknown:
        sys.exit("unknown size %s (sizes: %s)" % (", ".join(unknown), ", ".join(DEFAULT_RUNS)))
    results = {}
    startup_runs = []
    for size in sizes:
        if size.startswith("wwiv5"):
            continue
        alongside = startup_runs if size == "typical" else None
        results[size] = measure_size(args, size, args.runs or DEFAULT_RUNS[size], today, alongside)
    wwiv5 = [size for size in sizes if size.startswith("wwiv5")]
    if wwiv5:
        results.update(measure_together(args, wwiv5, args.runs or max(DEFAULT_RUNS[s] for s in wwiv5), today))
    if not startup_runs:
        empty = startup_directory(args)
        startup_run(args, empty)
        startup_runs = [startup_run(args, empty) for _ in range(STARTUP_RUNS)]
    startup = summary(startup_runs)

    print()
    print("quillmere %s, %s" % (args.binary, today.isoformat()))
    print("%s; CPU is user + system time" % pinned)
    print("every figure is the minimum over the runs its line counts (quillmere's runs, then wc -l's),")
    print("and every ratio is taken from minimums; load average %s before, %s after" % (load_before, load_average()))
    header = "%-13s %7s %9s %10s %10s %9s %11s %11s %8s %8s %7s" % (
        "size", "runs", "logs", "wall", "CPU", "peak RSS", "wc -l wall", "wc -l CPU", "CPU/wc", "wall/wc", "output")
    print(header)
    print("-" * len(header))
    for size in sizes:
        r = results[size]
        print("%-13s %7s %6.1f MB %10s %10s %6.1f MB %11s %11s %7.2fx %7.2fx %7s" % (
            size, "%d/%d" % (r["runs"], r["wc_runs"]), r["log_mb"], ms(r["wall"]), ms(r["cpu"]), r["rss_kb"] / 1024,
            ms(r["wc_wall"]), ms(r["wc_cpu"]), r["cpu"] / max(r["wc_cpu"], 1e-6),
            r["wall"] / max(r["wc_wall"], 1e-6), "same" if r["same_output"] else "DIFFERS"))
    print("%-13s %7d %9s %10s %10s %6.1f MB %11s %11s %8s %8s %7s" % (
        "start-up", startup["runs"], "-", ms(startup["wall"]), ms(startup["cpu"]),
        startup["rss_kb"] / 1024, "-", "-", "-", "-", "-"))

    # Each target: its line, the sizes it needs, and its check (the figure shown, whether it is met,
    # or None for a figure shown without a target). A target whose sizes were not measured is not
    # met either.
    def cpu_ratio(a, b):
        return results[a]["cpu"] / max(results[b]["cpu"], 1e-6)

    def hub_cpu(size):
        def check():
            ratio = results[size]["cpu"] / max(results[size]["wc_cpu"], 1e-6)
            return "%.2f x" % ratio, ratio <= 5
        return check

    def steady_cpu():
        ratio = cpu_ratio("steady", "hub")
        return "%.2f x" % ratio, ratio <= 1

    def wwiv5_log_cpu():
        # What net.log costs: the run over the three days less the same tree's with an empty net.log.
        days = results["wwiv5-days"]
        ratio = (days["cpu"] - results["wwiv5-empty"]["cpu"]) / max(days["wc_cpu"], 1e-6)
        return "%.2f x" % ratio, ratio <= 8

    def wwiv5_steady_cpu():
        return "%.2f x" % cpu_ratio("wwiv5-steady", "wwiv5-days"), None

    def tenfold_cpu():
        ratio = cpu_ratio("tenfold", "hub")
        return "%.2f x" % ratio, ratio <= 11

    def rss_flat():
        ratio = results["tenfold"]["rss_kb"] / results["hub"]["rss_kb"]
        return "%.2f x" % ratio, ratio <= 1.2

    def rss_small():
        mb = results["tenfold"]["rss_kb"] / 1024
        return "%.1f MB" % mb, mb < 32

    def decade_cpu():
        ratio = cpu_ratio("wwiv5-decade", "wwiv5-days")
        return "%.2f x" % ratio, ratio <= 1

    def decade_same():
        same = results["wwiv5-decade"]["digest"] == results["wwiv5-days"]["digest"]
        return "same" if same else "DIFFERS", same

    def typical_cpu():
        return "%.2f x" % (results["typical"]["cpu"] / max(startup["cpu"], 1e-6)), None

    def clock_cpu():
        return "%.2f x" % cpu_ratio("wwiv5-clock", "wwiv5-days"), None

    def clock_same():
        same = results["wwiv5-clock"]["digest"] == results["wwiv5-days"]["digest"]
        return "same" if same else "DIFFERS", same

    # The hub day in the benchmark's layout always; in the other layouts when they were measured.
    targets = [("1. %s CPU <= 5 x wc -l CPU, same 3 logs" % ("hub day" if size == "hub" else size), (size,),
                hub_cpu(size)) for size in HUB_LAYOUTS if size == "hub" or size in results]
    targets += [
        ("2. steady hub night CPU <= hub day CPU", ("hub", "steady"), steady_cpu),
        ("3. WWIV 5: 3 days less empty net.log <= 8 x wc -l", ("wwiv5-days", "wwiv5-empty"), wwiv5_log_cpu),
        ("   WWIV 5: steady night CPU x 3 days'", ("wwiv5-days", "wwiv5-steady"), wwiv5_steady_cpu),
        ("4. tenfold hub CPU <= 11 x hub day CPU", ("hub", "tenfold"), tenfold_cpu),
        ("5a. tenfold peak RSS <= 1.2 x hub day's", ("hub", "tenfold"), rss_flat),
        ("5b. tenfold peak RSS < 32 MB", ("tenfold",), rss_small),
        ("6a. WWIV 5: 10-year net.log CPU <= 3 days'", ("wwiv5-days", "wwiv5-decade"), decade_cpu),
        ("6b. WWIV 5: both give the same statistics", ("wwiv5-days", "wwiv5-decade"), decade_same),
        ("   typical day CPU x start-up CPU", ("typical",), typical_cpu),
    ]
    # Not a default size: measured when asked for (--sizes wwiv5-days,wwiv5-clock), its cost is
    # shown and its statistics must be the three days' own.
    if "wwiv5-clock" in sizes:
        targets += [
            ("   WWIV 5: 200,000 back-dated lines, CPU x 3 days'", ("wwiv5-days", "wwiv5-clock"), clock_cpu),
            ("6c. WWIV 5: same statistics with them as without", ("wwiv5-days", "wwiv5-clock"), clock_same),
        ]
    print()
    passed = True
    # Figures shown without a target: left out when their sizes were not measured.
    figures = (wwiv5_steady_cpu, typical_cpu, clock_cpu)
    for name, needs, check in targets:
        missing = [size for size in needs if size not in results]
        if missing:
            if check in figures:
                continue
            print("%-50s %10s  NOT MEASURED (needs %s)" % (name, "-", ",".join(missing)))
            passed = False
            continue
        value, ok = check()
        if ok is None:
            # a figure shown, no target
            print("%-50s %10s" % (name, value))
            continue
        print("%-50s %10s  %s" % (name, value, "PASS" if ok else "FAIL"))
        passed = passed and ok
    same = all(r["same_output"] for r in results.values())
    if not same:
        print("the statistics files or DAYSTAT.DOC differ between runs of one size")
    return 0 if same and passed else 1


if __name__ == "__main__":
    sys.exit(main())

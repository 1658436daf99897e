#!/usr/bin/env python3
"""The sample run and the README's commands after it, on days that end a month or a year.

For each date the clock is set with libfaketime, examples/run_sample.py makes and runs the dated
sample as `cmake --workflow --preset sample` does, and the bulletin must show that day's
connections: the heading of today, yesterday's totals, and this month's traffic node by node.
Then the commands of the README's "Seeing the bulletins" block run as written, from a directory
laid out like the build tree (the tools' directory linked in), and each must succeed. The WWIV 5
sample's run must show the sessions of its net.log in the same way.

  sample_any_date.py --quillmere BIN --tools DIR --work DIR --faketime LIB

LIB is the libfaketime that the build chose for its programs (of their word size).
"""

import argparse
import collections
import datetime
import os
import pathlib
import re
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
SAMPLE = ROOT / "examples/sample-bbs"
WWIV5_SAMPLE = ROOT / "examples/wwiv5-bbs"
RUN_SAMPLE = ROOT / "examples/run_sample.py"

# New Year's Day, a leap day and the day after it, the last day of a year, an ordinary day.
DAYS = ["2027-01-01", "2028-02-29", "2028-03-01", "2026-12-31", "2027-06-15"]
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


def connections_per_log():
    """The number of connections in NETDAT0.LOG, NETDAT1.LOG and NETDAT2.LOG of the sample."""
    return [sum(1 for line in (SAMPLE / f"GFILES/NETDAT{n}.LOG").read_bytes().splitlines()
                if line.startswith(b"=")) for n in range(3)]


def sessions_per_day():
    """The connections of the WWIV 5 sample's net.log by the days they lie before its newest one:
    the wwivnet sessions of a node from 1 to 32764 that moved something."""
    lines = (WWIV5_SAMPLE / "gfiles/net.log").read_text().splitlines()
    days = [datetime.datetime.strptime(line[:8], "%m/%d/%y").date() for line in lines]
    newest = max(days)
    counts = collections.Counter()
    for line, day in zip(lines, days):
        # (the S field may be left empty, a rate may follow the kilobytes)
        m = re.search(r" (?:To|Fr) +(-?\d+), (?:S: *(\d+)k)?, R: *(\d+)k[ ,].* min +(\S+)\s*$", line)
        if m and m.group(4).lower() == "wwivnet" and 1 <= int(m.group(1)) <= 32764 and int(m.group(2) or 0) + int(
                m.group(3)) > 0:
            counts[(newest - day).days] += 1
    return counts


def check_bulletin(bulletin, today, yesterdays, month_connects, fail):
    """The heading of today, yesterday's totals and this month's traffic node by node."""
    yesterday = today - datetime.timedelta(days=1)
    wanted = [f"Statistics for {today:%m-%d-%Y}",
              f"Daily Totals for {MONTHS[yesterday.month - 1]} {yesterday.day}, {yesterday.year}",
              f"Monthly Totals for {MONTHS[today.month - 1]}, {today.year}"]
    for text in wanted:
        if text not in bulletin:
            fail(f"the bulletin has no \"{text}\"")
    daily = re.search(r"Daily Totals.*?Total Connects :\s*(\d+)", bulletin, re.S)
    if not daily or int(daily.group(1)) != yesterdays:
        fail(f"yesterday's connections are {daily and daily.group(1)}, expected {yesterdays}")
    # A node with connections this month has its figures; the others say there were none.
    blocks = [int(n) for n in re.findall(r"Node :\s*\d+\s+Connections :\s*(\d+)", bulletin)]
    if sum(blocks) != month_connects:
        fail(f"the nodes' blocks count {sum(blocks)} connections this month, expected {month_connects}")
    figures = bulletin.count(f"Monthly Statistics for {MONTHS[today.month - 1]} as of")
    if figures != sum(1 for n in blocks if n > 0):
        fail(f"{figures} nodes' blocks have figures, expected one for each of the {blocks} with connections")


def check_wwiv5_day(day, args, env, failures):
    def fail(what):
        failures.append(f"{day}, WWIV 5: {what}")

    today = datetime.date.fromisoformat(day)
    bbs = pathlib.Path(args.work) / day / "build/wwiv5-bbs"
    run = subprocess.run([sys.executable, str(RUN_SAMPLE), "--wwiv5", args.quillmere, str(bbs), "/L", "/N3021"],
                         env=env, capture_output=True, text=True)
    if run.returncode != 0:
        return fail(f"the sample run ended with status {run.returncode}: {run.stderr.strip()}")
    bulletin = re.sub(rb"\x03.", b"", (bbs / "NETLOG/DAYSTAT.DOC").read_bytes()).decode("cp437")
    # The newest session began today: yesterday and the day before are counted, today is not.
    per_day = sessions_per_day()
    month_connects = sum(per_day[n] for n in (1, 2)
                         if (today - datetime.timedelta(days=n)).month == today.month)
    check_bulletin(bulletin, today, per_day[1], month_connects, fail)


def readme_commands():
    """The shell block of the README's "Seeing the bulletins" section."""
    text = (ROOT / "README.md").read_text()
    section = text[text.index("\n## Seeing the bulletins"):]
    return re.search(r"```sh\n(.*?)```", section, re.S).group(1)


def check_day(day, args, env, failures):
    def fail(what):
        failures.append(f"{day}: {what}")

    today = datetime.date.fromisoformat(day)
    # The layout the README's commands expect: build/sample-bbs beside build/tools.
    work = pathlib.Path(args.work) / day
    shutil.rmtree(work, ignore_errors=True)
    (work / "build").mkdir(parents=True)
    (work / "build/tools").symlink_to(pathlib.Path(args.tools).resolve())
    bbs = work / "build/sample-bbs"

    run = subprocess.run([sys.executable, str(RUN_SAMPLE), args.quillmere, str(bbs), "/L", "/N3021"],
                         env=env, capture_output=True, text=True)
    if run.returncode != 0:
        return fail(f"the sample run ended with status {run.returncode}: {run.stderr.strip()}")
    netlog = bbs / "NETLOG"
    if not (netlog / f"NLYEAR.{today:%y}").exists():
        return fail(f"no NLYEAR.{today:%y}; NETLOG holds {sorted(p.name for p in netlog.iterdir())}")

    bulletin = re.sub(rb"\x03.", b"", (netlog / "DAYSTAT.DOC").read_bytes()).decode("cp437")
    # NETDATn.LOG is dated n days before today; the month's blocks count the logs of this month.
    per_log = connections_per_log()
    month_connects = sum(per_log[n] for n in range(3)
                         if (today - datetime.timedelta(days=n)).month == today.month)
    check_bulletin(bulletin, today, per_log[1], month_connects, fail)

    # The README's commands as a newcomer types them, on the same day.
    shown = subprocess.run(["bash", "-euo", "pipefail", "-c", readme_commands()], cwd=work, env=env,
                           capture_output=True, text=True)
    if shown.returncode != 0:
        fail(f"the README's commands ended with status {shown.returncode}: {shown.stderr.strip()}")
    for name in ["daystat.html", "year.csv"]:
        if not (netlog / name).is_file() or (netlog / name).stat().st_size == 0:
            fail(f"the README's commands left no {name}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quillmere", required=True)
    parser.add_argument("--tools", required=True, help="the directory of qmview and qmstat")
    parser.add_argument("--work", required=True)
    parser.add_argument("--faketime", default="", help="the libfaketime the build chose")
    args = parser.parse_args()
    if not args.faketime or not os.path.isfile(args.faketime):
        sys.exit(f"sample_any_date: the build found no libfaketime of its word size ({args.faketime!r}; "
                 "install the faketime package and configure again)")

    failures = []
    for day in DAYS:
        env = dict(os.environ, LD_PRELOAD=args.faketime, FAKETIME=f"@{day} 06:00:00",
                   FAKETIME_DONT_FAKE_MONOTONIC="1")
        check_day(day, args, env, failures)
        check_wwiv5_day(day, args, env, failures)
    for failure in failures:
        print("FAIL", failure)
    if not failures:
        print("the sample run and the README's commands work on", ", ".join(DAYS))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

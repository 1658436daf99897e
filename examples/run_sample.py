#!/usr/bin/env python3
"""Runs quillmere on a copy of a sample BBS, as the nightly event runs it on a real one.

The sample's three logs (examples/sample-bbs/GFILES) were written on three days in a row. The copy
gets every date in them, and in CHAIN.TXT, moved by the same number of days, the one that makes
NETDAT0.LOG today's log: NETDAT1.LOG is then yesterday's and NETDAT2.LOG the day before's, and the
bulletin shows this month's traffic on any day of any year, 1 January and 29 February included.

With --wwiv5 the sample is the WWIV 5 system of examples/wwiv5-bbs, whose gfiles/net.log was
written up to an early morning: the copy gets every date in it moved so that its newest session
began today, and the run counts the day before yesterday and yesterday.

  run_sample.py [--wwiv5] QUILLMERE DIRECTORY [SWITCHES...]

DIRECTORY is replaced by the dated copy; quillmere runs there with the switches. The exit status is
quillmere's.
"""

import datetime
import pathlib
import re
import shutil
import subprocess
import sys

EXAMPLES = pathlib.Path(__file__).resolve().parent
SAMPLE = EXAMPLES / "sample-bbs"
DATE = re.compile(rb"\b(\d\d)/(\d\d)/(\d\d)\b")  # mm/dd/yy, as WWIV writes dates
DATED_FILES = ["CHAIN.TXT", "GFILES/NETDAT0.LOG", "GFILES/NETDAT1.LOG", "GFILES/NETDAT2.LOG"]
WWIV5_SAMPLE = EXAMPLES / "wwiv5-bbs"
NET_LOG = "gfiles/net.log"
SESSION_DATE = re.compile(rb"^(\d\d)/(\d\d)/(\d\d) ", re.MULTILINE)  # a net.log line's start


def date_of(match):
    month, day, year = (int(part) for part in match.groups())
    return datetime.date(2000 + year, month, day)


def make_dated_copy(to, today):
    """Copies the sample to `to` with its dates moved so that NETDAT0.LOG is dated `today`."""
    if to.exists():
        shutil.rmtree(to)
    shutil.copytree(SAMPLE, to)
    first = DATE.search((SAMPLE / "GFILES/NETDAT0.LOG").read_bytes())
    shift = today - date_of(first)
    for name in DATED_FILES:
        path = to / name
        moved = DATE.sub(lambda m: (date_of(m) + shift).strftime("%m/%d/%y").encode(), path.read_bytes())
        path.write_bytes(moved)


def dated_net_log(log, today):
    """net.log with its dates moved so that its newest session began `today`."""
    shift = today - max(date_of(m) for m in SESSION_DATE.finditer(log))
    return SESSION_DATE.sub(lambda m: (date_of(m) + shift).strftime("%m/%d/%y ").encode(), log)


def make_dated_wwiv5_copy(to, today):
    """Copies the WWIV 5 sample to `to` with its net.log dated so that its newest session began `today`."""
    if to.exists():
        shutil.rmtree(to)
    shutil.copytree(WWIV5_SAMPLE, to)
    path = to / NET_LOG
    path.write_bytes(dated_net_log(path.read_bytes(), today))


def main():
    wwiv5 = len(sys.argv) > 1 and sys.argv[1] == "--wwiv5"
    args = sys.argv[2:] if wwiv5 else sys.argv[1:]
    if len(args) < 2:
        sys.exit(__doc__)
    program, to, switches = pathlib.Path(args[0]).resolve(), pathlib.Path(args[1]), args[2:]
    make = make_dated_wwiv5_copy if wwiv5 else make_dated_copy
    # A run that starts just before midnight could date the logs one day and the statistics the
    # next; it is then made again on the new day.
    for _ in range(2):
        today = datetime.date.today()
        make(to, today)
        status = subprocess.run([str(program), *switches], cwd=to).returncode
        if datetime.date.today() == today:
            break
    if status != 0:
        print(f"quillmere {' '.join(switches)} ended with status {status} in {to}", file=sys.stderr)
        return status
    netlog = to / "NETLOG"
    what = (f"The sample WWIV 5 system's net.log up to {today:%m/%d/%y}" if wwiv5 else
            f"The sample BBS's logs of {today:%m/%d/%y} and the two days before")
    print(f"{what}, run through quillmere {' '.join(switches)}; in {netlog}:")
    for path in sorted(netlog.iterdir()):
        print(f"  {path.name:<12} {path.stat().st_size:6} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())

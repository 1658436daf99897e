#!/usr/bin/env python3
"""Runs quillmere on a copy of the sample BBS, as the nightly event runs it on a real one.

The sample's three logs (examples/sample-bbs/GFILES) were written on three days in a row. The copy
gets every date in them, and in CHAIN.TXT, moved by the same number of days, the one that makes
NETDAT0.LOG today's log: NETDAT1.LOG is then yesterday's and NETDAT2.LOG the day before's, and the
bulletin shows this month's traffic on any day of any year, 1 January and 29 February included.

  run_sample.py QUILLMERE DIRECTORY [SWITCHES...]

DIRECTORY is replaced by the dated copy; quillmere runs there with the switches. The exit status is
quillmere's.
"""

import datetime
import pathlib
import re
import shutil
import subprocess
import sys

SAMPLE = pathlib.Path(__file__).resolve().parent / "sample-bbs"
DATE = re.compile(rb"\b(\d\d)/(\d\d)/(\d\d)\b")  # mm/dd/yy, as WWIV writes dates
DATED_FILES = ["CHAIN.TXT", "GFILES/NETDAT0.LOG", "GFILES/NETDAT1.LOG", "GFILES/NETDAT2.LOG"]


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


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, to, switches = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]), sys.argv[3:]
    # A run that starts just before midnight could date the logs one day and the statistics the
    # next; it is then made again on the new day.
    for _ in range(2):
        today = datetime.date.today()
        make_dated_copy(to, today)
        status = subprocess.run([str(program), *switches], cwd=to).returncode
        if datetime.date.today() == today:
            break
    if status != 0:
        print(f"quillmere {' '.join(switches)} ended with status {status} in {to}", file=sys.stderr)
        return status
    netlog = to / "NETLOG"
    print(f"The sample BBS's logs of {today:%m/%d/%y} and the two days before, run through "
          f"quillmere {' '.join(switches)}; in {netlog}:")
    for path in sorted(netlog.iterdir()):
        print(f"  {path.name:<12} {path.stat().st_size:6} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())

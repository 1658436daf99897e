#!/usr/bin/env python3
"""Runs quillmere on a copy of the sample WWIV 5 system, as its daily hook runs it on a real one.

The sample's gfiles/net.log was written up to an early morning. The copy gets every date in it moved
by the same number of days, the one that makes its newest session today's: the run then counts the
day before yesterday and yesterday, and the bulletin shows this month's traffic on any day of any
year, 1 January and 29 February included.

  run_wwiv5_sample.py QUILLMERE DIRECTORY [SWITCHES...]

DIRECTORY is replaced by the dated copy; quillmere runs there with the switches. The exit status is
quillmere's.
"""

import datetime
import pathlib
import re
import shutil
import subprocess
import sys

SAMPLE = pathlib.Path(__file__).resolve().parent / "wwiv5-bbs"
NET_LOG = "gfiles/net.log"
DATE = re.compile(rb"^(\d\d)/(\d\d)/(\d\d) ", re.MULTILINE)  # mm/dd/yy at the start of a session line


def date_of(match):
    month, day, year = (int(part) for part in match.groups())
    return datetime.date(2000 + year, month, day)


def dated_net_log(log, today):
    """The log with its dates moved so that its newest session began `today`."""
    shift = today - max(date_of(m) for m in DATE.finditer(log))
    return DATE.sub(lambda m: (date_of(m) + shift).strftime("%m/%d/%y ").encode(), log)


def make_dated_copy(to, today):
    """Copies the sample to `to` with its net.log dated so that its newest session began `today`."""
    if to.exists():
        shutil.rmtree(to)
    shutil.copytree(SAMPLE, to)
    path = to / NET_LOG
    path.write_bytes(dated_net_log(path.read_bytes(), today))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, to, switches = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]), sys.argv[3:]
    # A run that starts just before midnight could date the log one day and the statistics the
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
    print(f"The sample WWIV 5 system's net.log up to {today:%m/%d/%y}, run through "
          f"quillmere {' '.join(switches)}; in {netlog}:")
    for path in sorted(netlog.iterdir()):
        print(f"  {path.name:<12} {path.stat().st_size:6} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())

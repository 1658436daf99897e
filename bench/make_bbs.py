#!/usr/bin/env python3
"""Writes a synthetic BBS main directory for timing quillmere runs.

The directory holds what a run reads: CHAIN.TXT (line 17 GFILES\\, line 18 DATA\\),
DATA/CALLOUT.NET, GFILES/NETDAT2.LOG, NETDAT1.LOG, NETDAT0.LOG (the day before yesterday,
yesterday and today, dated from the given date), NETLOG/NETLOG.CFG, and the statistics files a
BBS has after most of a year: NETLOG/NLYEAR.yy with one record per (node, month), each pair once,
and NETLOG/NLMONTH.yy of this year and of last year. The logs' dates and the files' year follow
the system date, so run quillmere on the same day (or under the same faked clock).

Sizes (connections per log, nodes, yearly records):
  typical   300 per log, 100 nodes (40 of them call on a day), 1,200 records
  hub       200,000 per log, 5,000 nodes, 60,000 records
  tenfold   2,000,000 per log, 5,000 nodes, 60,000 records
The tenfold hub multiplies the day's traffic, not the node list: node numbers are signed 16 bits
(at most 32,767 nodes, 50,000 would not fit), and the node list and the yearly file are the
year's history, not the day's load. --nodes changes that (up to 30,000).

The hub also comes in two other layouts, the same fields in the same columns with other words,
blanks and punctuation between them, as other network software might write them (the columns are
all the program reads; no real log is public to say which words it writes):
  hub-spaced    "Fr" or "To", "S:" and "R:" with colons and blanks, "CPS:" and "Time:" with
                colons, "! Total" and "! Local" in small letters, and longer lines
  hub-bracketed the node in brackets, "Sent" and "Rcvd" with no colon, the minutes ended by "min",
                the messages with "=" before them, and LF alone for the line ends

The hub size is its first night with these logs: every connection in them is new. Every night
after that one looks like this one:
  steady    the hub on a night after the first: its statistics already hold the day before
            yesterday's log, the log before it and yesterday's up to the hour of the nightly run
            (18:00), folded by the previous night's run; tonight's logs are the day before
            yesterday's (all counted), yesterday's (counted up to 18:00) and today's up to 18:00
The previous night is made as it happened: the hub's BBS as its first night found it one day
earlier, with that night's logs as they stood at 18:00, and the quillmere that --binary names run
on it (under today's clock, which gives the same statistics: a connection's year comes from its
date); then the logs rotate and grow to tonight's.

Five more are WWIV 5 systems (config.json, data/networks.json, nets/wwivnet/callout.net, and
gfiles/net.log instead of CHAIN.TXT and the NETDAT logs), with the hub's nodes and statistics files:
  wwiv5-days     net.log of a hub's last three days alone: 20,000 sessions a day, 60,000 lines
  wwiv5-decade   net.log of 2,000,000 lines: ten years of older sessions, then the same three days
  wwiv5-clock    the ten years and three days, and between the day before yesterday's sessions and
                 yesterday's 200,000 lines a clock set back a week wrote (ten days of the hub's)
  wwiv5-empty    the three days' tree with an empty net.log: what a run costs beside the log
  wwiv5-steady   the three days on a night after the first: the statistics already hold the day
                 before yesterday's sessions, as the previous night's run counted them (a run
                 counts whole days, so yesterday's sessions are all new tonight)
The first three make the same statistics: a run reads net.log back from its end only as far as it
needs, and reads through lines a wrong clock wrote. wwiv5-steady's previous night is a run of the
quillmere that --binary names over the same tree with a net.log of the day before yesterday's lines
alone, under today's clock: it counts those lines as that night's run did, as the day before
yesterday then was that run's yesterday (and the day before it, which it also counted, changes no
mark that tonight's lines meet).

Usage: make_bbs.py SIZE OUTDIR [--date mm-dd-yyyy] [--nodes N] [--seed S] [--binary QUILLMERE]
(--nodes: not for WWIV 5; --binary: for steady and wwiv5-steady, which need it)
"""

import argparse
import datetime
import os
import random
import struct
import subprocess
import sys

SIZES = {
    # name: (connections per log, nodes, nodes calling on one day, callout entries)
    "typical": (300, 100, 40, 10),
    "hub": (200_000, 5_000, 5_000, 50),
    "tenfold": (2_000_000, 5_000, 5_000, 50),
    "hub-spaced": (200_000, 5_000, 5_000, 50),
    "hub-bracketed": (200_000, 5_000, 5_000, 50),
}

# Each layout: the connection block (date, time, node, sent, received, rate, minutes, total,
# local), a connection that moved nothing with its line, and the empty line. Every field stands in
# the columns the program reads: date 2-9, time 11-18, node 23-29, sent 37-40, received 48-52,
# rate 11-16, minutes 17-26, messages 11-17.
LAYOUTS = {
    "benchmark": ("=%s %s To %5d   Sent: %4dk, Recd%5dk\r\n"
                  " CPS :%10d\r\n"
                  " TIME online  :%11.1f\r\n"
                  "!  TOTAL%9d\r\n"
                  "!  LOCAL%9d\r\n",
                  "=%s %s To %5d   Sent: %4dk, Recd%5dk\r\n ! connection failed\r\n", "\r\n"),
    "spaced": ("=%s %s %s %5d  S: %8d KB  R:%5d KB  (ok)\r\n"
               " CPS:     %6d  chars/sec\r\n"
               " Time:          %10.1f minutes\r\n"
               "!  Total: %7d messages\r\n"
               "!  Local: %7d messages\r\n",
               "=%s %s %s %5d  S: %8d KB  R:%5d KB  (no carrier)\r\n", "\r\n"),
    "bracketed": ("=%s %s   [%5d]  Sent  %4dk  Rcvd%5dk\n"
                  " cps  =   %6d\n"
                  " time online:   %10.1fmin\n"
                  "!  total =%6d msgs\n"
                  "!  local =%6d msgs\n",
                  "=%s %s   [%5d]  Sent  %4dk  Rcvd%5dk\n !! no connect\n", "\n"),
}

MAX_NODES = 30_000

# steady: the hub's size, and the hour of its nightly run; a log of the run's day holds the day up
# to then.
STEADY_SIZE = "hub"
STEADY_HOUR = 18

# WWIV 5 sizes: net.log lines before the last three days; the days' sessions and the nodes.
WWIV5_SIZES = {"wwiv5-days": 0, "wwiv5-decade": 2_000_000 - 3 * 20_000, "wwiv5-clock": 2_000_000 - 3 * 20_000,
               "wwiv5-empty": 0, "wwiv5-steady": 0}
WWIV5_PER_DAY = 20_000
WWIV5_NODES = 5_000
# Lines dated a week back, written before yesterday's by a clock set back.
WWIV5_BACKDATED = {"wwiv5-clock": 200_000}

# The 58-byte record, little-endian: node, year, month, day (int16), lastDate, lastTime (8 bytes),
# connects (int16), netTime (float32), msgsTotal, kbTotal, cpsValue, kbSent, kbRecd, msgsLocal,
# msgsNet (int32).
RECORD = struct.Struct("<hhhh8s8shf7i")
assert RECORD.size == 58


def wrap16(v):
    return (v + 0x8000) % 0x10000 - 0x8000


def wrap32(v):
    return (v + 0x80000000) % 0x100000000 - 0x80000000


def crlf_lines(lines):
    return "".join(line + "\r\n" for line in lines)


def write_text(path, text):
    with open(path, "w", encoding="latin-1", newline="") as f:
        f.write(text)


def date8(d):
    return "%02d/%02d/%02d" % (d.month, d.day, d.year % 100)


def time8(seconds):
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def write_log(path, day, connections, calling, rng, until=None, layout="benchmark"):
    """One day's log: a heading, then the connections in time order, each a connection line and
    its CPS, TIME, TOTAL and LOCAL lines; now and then a blank line, a connection that moved no
    kilobytes (not counted), or a line the parser passes over. With until (seconds into the day),
    the log as it stands then: the same bytes up to its first connection at or after until."""
    dtext = date8(day)
    rand = rng.random
    pick = rng.choice
    step = 86_400 / connections
    block, failed, empty = LAYOUTS[layout]
    way = layout == "spaced"
    out = ["WWIV network log for %s%s%s" % (dtext, empty, empty)]
    chunk = []
    for i in range(connections):
        when = int(i * step + rand() * step)
        if until is not None and when >= until:
            break
        node = pick(calling)
        r = rand()
        # The words before the node alternate where the layout has them.
        head = (dtext, time8(when), "Fr" if when % 2 else "To") if way else (dtext, time8(when))
        if r < 0.01:
            chunk.append((failed % (head + (node, 0, 0))) + empty)
            continue
        sent = int(rand() * 900) + 1
        recd = int(rand() * 900)
        cps = (1200, 1650, 2400, 2900)[int(rand() * 4)]
        minutes = (sent + recd) / (cps * 0.06) + rand() * 3
        total = int(rand() * 60)
        local = int(rand() * (total + 1))
        chunk.append(block % (head + (node, sent, recd, cps, minutes, total, local)) + (empty if r > 0.7 else ""))
        if len(chunk) >= 50_000:
            out.append("".join(chunk))
            chunk = []
    out.append("".join(chunk))
    with open(path, "w", encoding="latin-1", newline="") as f:
        for piece in out:
            f.write(piece)


def year_records(nodes, today, rng):
    """One record per node and month for the twelve months of today's year, month by month, as
    a year of runs appends them. This month's marks lie before the day before yesterday, so the
    three logs reach the records."""
    records = []
    month_sums = {}
    last_mark_day = max(1, today.day - 3)
    for month in range(1, 13):
        sums = [0] * 9
        for node in nodes:
            if month == today.month:
                day = rng.randint(1, last_mark_day)
            else:
                day = rng.randint(1, 28)
            when = rng.randrange(86_400)
            connects = rng.randint(1, 1_200)
            sent = connects * rng.randint(100, 600)
            recd = connects * rng.randint(100, 600)
            total = connects * rng.randint(5, 40)
            local = total // rng.randint(3, 8)
            net_time = round(connects * rng.uniform(5, 25), 1)
            cps = rng.choice((1200, 1650, 2400, 2900))
            d = datetime.date(today.year, month, day)
            records.append(RECORD.pack(node, today.year, month, day, date8(d).encode(),
                                       time8(when).encode(), connects, net_time, total,
                                       sent + recd, cps, sent, recd, local, total - local))
            for k, v in enumerate((connects, sent + recd, sent, recd, total, local, total - local)):
                sums[k] += v
            sums[7] += net_time
            sums[8] = max(sums[8], day * 100_000 + when)
        month_sums[month] = sums
    return records, month_sums


def month_file(year, month_sums, node, rng):
    out = []
    for month in range(1, 13):
        s = month_sums[month]
        day, when = divmod(s[8], 100_000)
        d = datetime.date(year, month, day)
        out.append(RECORD.pack(node, year, month, day, date8(d).encode(), time8(when).encode(),
                               wrap16(s[0]), round(s[7], 1), wrap32(s[4]), wrap32(s[1]), 1800,
                               wrap32(s[2]), wrap32(s[3]), wrap32(s[5]), wrap32(s[6])))
    return b"".join(out)


def session_line(day, seconds, node, sent, recd, minutes, network):
    """A net.log line as WWIV 5 writes it when the session ends."""
    way = "To" if seconds % 2 else "Fr"
    return "%s %s %s %5d, S:%4dk, R:%4dk%s%4.1f min  %s\n" % (
        date8(day), time8(seconds), way, node, sent, recd, " " * 11, minutes, network)


def write_sessions(f, day, count, calling, rng):
    """A day of sessions in the order they began (each a few minutes at most); now and then one of
    another network, an FTN stand-in node, or one that failed before the node was known."""
    if count == 0:
        return
    rand = rng.random
    pick = rng.choice
    step = 86_000 / count
    chunk = []
    for i in range(count):
        when = int(i * step + rand() * step)
        r = rand()
        if r < 0.02:
            chunk.append(session_line(day, when, 0, 0, 0, 0.0, "wwivnet"))
        elif r < 0.06:
            chunk.append(session_line(day, when, 32765, int(rand() * 90), int(rand() * 300), rand() * 2, "fsxnet"))
        else:
            sent = int(rand() * 900)
            recd = int(rand() * 3000) + 1
            chunk.append(session_line(day, when, pick(calling), sent, recd, rand() * 4, "wwivnet"))
        if len(chunk) >= 50_000:
            f.write("".join(chunk))
            chunk = []
    f.write("".join(chunk))


def write_wwiv5(size, root, today, seed, binary=None):
    """A WWIV 5 main directory whose net.log ends with a hub's three days (or, for wwiv5-empty, is
    empty)."""
    rng = random.Random(seed)
    nodes = sorted(rng.sample(range(1000, 32765), WWIV5_NODES))
    for sub in ("gfiles", "data", "nets/wwivnet", "NETLOG"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    write_text(os.path.join(root, "config.json"),
               '{"config": {"systemname": "Hub", "gfilesdir": "gfiles/", "datadir": "data/"}}\n')
    write_text(os.path.join(root, "data", "networks.json"),
               '{"networks": [{"type": "wwivnet", "name": "wwivnet", "dir": "nets/wwivnet/", "sysnum": 1},\n'
               '              {"type": "ftn", "name": "fsxnet", "dir": "nets/fsxnet/", "sysnum": 0}]}\n')
    write_text(os.path.join(root, "nets", "wwivnet", "callout.net"), "".join("@%d\n" % n for n in nodes[:50]))
    write_text(os.path.join(root, "NETLOG", "NETLOG.CFG"), crlf_lines(["303", "3000", "3099"]))
    older = WWIV5_SIZES[size]
    with open(os.path.join(root, "gfiles", "net.log"), "w", encoding="latin-1", newline="") as f:
        # Ten years before the three days, spread evenly; a generator of their own, so the three
        # days come out the same with them or without.
        years = random.Random(seed + 1)
        days = 3650
        per_day, extra = divmod(older, days)
        for back in range(days, 0, -1):
            write_sessions(f, today - datetime.timedelta(days=2 + back), per_day + (1 if back <= extra else 0),
                           nodes, years)
        for back in (2, 1, 0):
            if back == 1 and size in WWIV5_BACKDATED:
                # A generator of their own too, dated a week back, all of them older than the days.
                write_sessions(f, today - datetime.timedelta(days=7), WWIV5_BACKDATED[size], nodes,
                               random.Random(seed + 2))
            write_sessions(f, today - datetime.timedelta(days=back), WWIV5_PER_DAY, nodes, rng)
    write_this_year(root, today, nodes, rng)
    log = os.path.join(root, "gfiles", "net.log")
    if size == "wwiv5-empty":
        open(log, "w").close()
    elif size == "wwiv5-steady":
        previous_night(root, log, today - datetime.timedelta(days=2), binary)
    return 0


def previous_night(root, log, day, binary):
    """wwiv5-steady's statistics as the previous night's run left them: a run over net.log's lines
    of that day alone, then the whole net.log back in place."""
    with open(log, "rb") as f:
        whole = f.read()
    prefix = date8(day).encode()
    with open(log, "wb") as f:
        f.write(b"".join(line for line in whole.splitlines(keepends=True) if line.startswith(prefix)))
    run = subprocess.run([binary], cwd=root, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        sys.exit("the previous night's run of %s ended with status %d: %s" % (binary, run.returncode, run.stderr))
    with open(log, "wb") as f:
        f.write(whole)


def write_base(root, today, callout):
    """The BBS's directories, CHAIN.TXT, NETLOG.CFG and the callout list."""
    for sub in ("GFILES", "DATA", "NETLOG"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    chain = ["1", "SYSOP", "SYSOP", "", "30", "M", "0", date8(today), "80", "25", "255", "1",
             "0", "0", "0", "0", "GFILES\\", "DATA\\"]
    write_text(os.path.join(root, "CHAIN.TXT"), crlf_lines(chain))
    write_text(os.path.join(root, "NETLOG", "NETLOG.CFG"), crlf_lines(["303", "3000", "3099"]))
    write_text(os.path.join(root, "DATA", "CALLOUT.NET"),
               crlf_lines(["@%d" % n for n in callout] + ["; end of list"]))


def write_this_year(root, today, nodes, rng):
    """This year's NLYEAR.yy and NLMONTH.yy after most of a year."""
    yy = today.year % 100
    records, month_sums = year_records(nodes, today, rng)
    with open(os.path.join(root, "NETLOG", "NLYEAR.%02d" % yy), "wb") as f:
        f.write(b"".join(records))
    with open(os.path.join(root, "NETLOG", "NLMONTH.%02d" % yy), "wb") as f:
        f.write(month_file(today.year, month_sums, nodes[-1], rng))


def write_statistics(root, today, nodes, rng):
    """This year's NLYEAR.yy and NLMONTH.yy after most of a year, and last year's NLMONTH.yy."""
    write_this_year(root, today, nodes, rng)
    yy = today.year % 100
    _, last_year_sums = year_records(nodes[: max(1, len(nodes) // 2)],
                                     datetime.date(today.year - 1, 12, 28), rng)
    with open(os.path.join(root, "NETLOG", "NLMONTH.%02d" % ((yy - 1) % 100)), "wb") as f:
        f.write(month_file(today.year - 1, last_year_sums, nodes[0], rng))


def write_steady(root, today, seed, binary):
    """The hub on a night after the first: the previous night's run made its statistics."""
    per_log, node_total, _, callout_total = SIZES[STEADY_SIZE]
    rng = random.Random(seed)
    nodes = sorted(rng.sample(range(1000, 32768), node_total))
    previous = today - datetime.timedelta(days=1)
    write_base(root, today, nodes[:callout_total])
    write_statistics(root, previous, nodes, rng)

    def lay_logs(night):
        # A day's log is the same bytes on every night that finds it, the day of the run's up to
        # the hour of the run.
        for log_number in (2, 1, 0):
            day = night - datetime.timedelta(days=log_number)
            write_log(os.path.join(root, "GFILES", "NETDAT%d.LOG" % log_number), day, per_log, nodes,
                      random.Random("%d %s" % (seed, day.isoformat())),
                      until=STEADY_HOUR * 3600 if log_number == 0 else None)

    lay_logs(previous)
    run = subprocess.run([binary], cwd=root, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        sys.exit("the previous night's run of %s ended with status %d: %s" % (binary, run.returncode, run.stderr))
    lay_logs(today)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("size", choices=sorted(SIZES) + ["steady"] + sorted(WWIV5_SIZES))
    parser.add_argument("outdir")
    parser.add_argument("--date", help="the system date, mm-dd-yyyy (default: today)")
    parser.add_argument("--nodes", type=int, help="nodes instead of the size's own")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--binary", help="the quillmere that makes steady's previous night")
    args = parser.parse_args()

    today = (datetime.datetime.strptime(args.date, "%m-%d-%Y").date() if args.date
             else datetime.date.today())
    if args.size in ("steady", "wwiv5-steady") and not args.binary:
        sys.exit("%s needs --binary: the quillmere that runs the previous night" % args.size)
    if args.size in WWIV5_SIZES:
        return write_wwiv5(args.size, args.outdir, today, args.seed,
                           os.path.abspath(args.binary) if args.binary else None)
    if args.size == "steady":
        return write_steady(args.outdir, today, args.seed, os.path.abspath(args.binary))
    per_log, node_total, calling_total, callout_total = SIZES[args.size]
    if args.nodes:
        node_total = calling_total = min(args.nodes, MAX_NODES)
    rng = random.Random(args.seed)

    # Node numbers from 1000 up, some inside the local area 3000-3099 of NETLOG.CFG.
    nodes = sorted(rng.sample(range(1000, 32768), node_total))
    calling = nodes if calling_total >= node_total else sorted(rng.sample(nodes, calling_total))
    root = args.outdir
    write_base(root, today, calling[:callout_total])
    for log_number in (2, 1, 0):
        day = today - datetime.timedelta(days=log_number)
        write_log(os.path.join(root, "GFILES", "NETDAT%d.LOG" % log_number), day, per_log,
                  calling, rng, layout=args.size.split("-")[1] if args.size.startswith("hub-") else "benchmark")
    write_statistics(root, today, nodes, rng)
    return 0


if __name__ == "__main__":
    sys.exit(main())

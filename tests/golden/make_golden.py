#!/usr/bin/env python3
"""Writes the golden cases of tests/e2e/golden_test.cpp.

Each case is a small BBS directory (base/), the logs that lie in it before each run (stepN/),
the runs (steps.txt: date and time, then the command line) and the files the last run must
leave (expected/). The expected files are what the reference model of tests/reference says the
runs must leave; the model is written independently of the program, and its output for these
cases was also read line by line. Run this again after changing a case:

    python3 tests/golden/make_golden.py
"""

import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'reference'))
import model  # noqa: E402

CHAIN = ''.join('%d\r\n' % n for n in range(1, 17)) + 'GFILES\\\r\nDATA\\\r\n'
CONFIG = '303\r\n3000\r\n3099\r\n'
CALLOUT = '@3021 &\r\n@3050\r\n@4242\r\n; a comment\r\n'  # 4242 calls out but has no traffic


def place(fields):
    width = max(col - 1 + len(text) for col, text in fields)
    buf = [' '] * width
    for col, text in fields:
        buf[col - 1:col - 1 + len(text)] = text
    return ''.join(buf).rstrip()


def connection(date, time, node, sent, recd, cps=None, minutes=None, total=None, local=None, end=''):
    """A connection block: the "=" line, its follow-up lines, and a blank line unless end is None."""
    lines = [place([(1, '=' + date), (11, time), (20, 'To'), (23, '%5d' % node), (31, 'Sent:'),
                    (37, '%4d' % sent), (41, 'k'), (43, 'Recd:'), (48, '%5d' % recd), (53, 'k')])]
    if cps is not None:
        lines.append(place([(2, 'CPS'), (6, ':'), (11, '%6d' % cps)]))
    if minutes is not None:
        lines.append(place([(2, 'TIME'), (7, 'online  :'), (17, ('%.1f' % minutes).rjust(10))]))
    if total is not None:
        lines.append(place([(1, '!'), (4, 'TOTAL'), (11, '%7d' % total)]))
    if local is not None:
        lines.append(place([(1, '!'), (4, 'LOCAL'), (11, '%7d' % local)]))
    elif end is not None:
        lines.append(end)
    return lines


def log(*blocks):
    lines = ['WWIV network log']
    for b in blocks:
        lines += b
    return '\r\n'.join(lines) + '\r\n'


def day_log(mm, dd, yy, nodes):
    """A log of one day: for each (node, count) that many connections through the day."""
    blocks = []
    t = 3 * 3600
    for node, count in nodes:
        for k in range(count):
            t += 1700 + 37 * node % 600 + 11 * k
            hh, mi, ss = (t // 3600) % 24, (t // 60) % 60, t % 60
            blocks.append(connection('%02d/%02d/%02d' % (mm, dd, yy), '%02d:%02d:%02d' % (hh, mi, ss), node,
                                     (node * 7 + k * 13) % 400, (node * 11 + k * 29) % 900 + 1,
                                     cps=[1200, 2400, 1650, 2900][(node + k) % 4],
                                     minutes=((node + k) % 50) / 10 + 0.5, total=(node + k) % 40,
                                     local=(node + 2 * k) % 7 if k % 2 == 0 else None))
    return log(*blocks)


def record(node, month, connects, kb_sent, kb_recd, cps, minutes, date, time, year=2026, msgs=(10, 4)):
    r = model.Rec.cleared()
    r.node, r.year, r.month, r.day = node, year, month, int(date[3:5])
    r.lastDate, r.lastTime = date.encode(), time.encode()
    r.connects, r.netTime = connects, model.f32(minutes)
    r.kbSent, r.kbRecd, r.kbTotal, r.cpsValue = kb_sent, kb_recd, kb_sent + kb_recd, cps
    r.msgsTotal, r.msgsLocal, r.msgsNet = msgs[0], msgs[1], msgs[0] - msgs[1]
    return r.pack()


BASE = {'CHAIN.TXT': CHAIN, 'DATA/CALLOUT.NET': CALLOUT, 'NETLOG/NETLOG.CFG': CONFIG}


# WWIV 5 systems: no CHAIN.TXT; the directories in config.json or config.dat, the networks in
# networks.json or networks.dat, one net.log in gfiles with a line for every session.
def session(date, time, way, node, sent, recd, minutes, network):
    """A net.log line as WWIV writes it: widened fields where a value does not fit."""
    return '%s %s %s %5d, S:%4dk, R:%4dk%s%4.1f min  %s' % (date, time, way, node, sent, recd, ' ' * 11,
                                                           minutes, network)


def net_log(lines, eol='\n', last=None):
    """Whole lines, and last, a line still being written, without its line end."""
    return ''.join(line + eol for line in lines) + (last or '')


def config_dat(gfiles, data):
    dat = bytearray(5660)
    dat[0:5] = b'WWIV\x00'
    dat[123:123 + len(gfiles)] = gfiles.encode()
    dat[204:204 + len(data)] = data.encode()
    return bytes(dat)


def networks_dat(networks):
    out = b''
    for kind, name, d, sysnum in networks:
        rec = bytearray(100)
        rec[0] = kind
        rec[1:1 + len(name)] = name.encode()
        rec[17:17 + len(d)] = d.encode()
        rec[86:88] = sysnum.to_bytes(2, 'little')
        out += bytes(rec)
    return out


WWIV5_JSON_BASE = {
    'config.json': '{\n    "config": {\n        "systemname": "Quiet Harbour",\n        "msgsdir": "msgs/",\n'
                   '        "gfilesdir": "gfiles/",\n        "datadir": "data/"\n    }\n}\n',
    'data/networks.json': '{\n    "networks": [\n'
                          '        {"type": "ftn", "name": "fsxnet", "dir": "nets/fsxnet/", "sysnum": 0},\n'
                          '        {"type": "wwivnet", "name": "WWIVnet", "dir": "nets/wwivnet/", "sysnum": 2150},\n'
                          '        {"type": "wwivnet", "name": "RushNet", "dir": "nets/rushnet/", "sysnum": 7}\n'
                          '    ]\n}\n',
    'nets/wwivnet/callout.net': '@1 & "hub"\n@3021 !\n@4242\n',   # 4242 calls out but has no traffic
    'nets/rushnet/callout.net': '@12345\n',
    'NETLOG/NETLOG.CFG': CONFIG,
}

# The sessions of the config.json case. Run on 05/10/26: the day before yesterday is 05/08, yesterday
# 05/09. Lines stand in the order the sessions ended.
MAY_OLDER = [
    '11/10/20 20:2623 To     1, S: 419k, R: 223k            0.1 min  wwivnet',   # years ago, old time form
    session('05/07/26', '22:10:00', 'To', 1, 10, 20, 0.5, 'wwivnet'),       # ended before 23:00: read back to here
    session('05/07/26', '23:50:00', 'To', 3021, 5, 7, 15.0, 'wwivnet'),     # three days ago, ended on the 8th
]
MAY_8 = [
    session('05/08/26', '00:30:00', 'Fr', 3050, 12, 30, 0.3, 'wwivnet'),
    session('05/08/26', '09:00:00', 'To', 1, 60, 900, 2.5, 'wwivnet'),
    session('05/08/26', '08:55:00', 'Fr', 3021, 100, 200, 12.0, 'wwivnet'),   # began earlier, ended later
    session('05/08/26', '14:00:00', 'To', 12345, 1024, 2048, 1.7, 'rushnet'),  # the other network's
    session('05/08/26', '18:20:05', 'To', 32765, 5, 61, 0.4, 'fsxnet'),        # an FTN session
    session('05/08/26', '23:58:41', 'To', 1, 3, 41, 0.2, 'wwivnet'),
    session('05/09/26', '00:00:07', 'Fr', 0, 0, 0, 0.0, 'wwivnet'),            # failed before the node was known
    session('05/08/26', '23:55:00', 'To', 3021, 40, 500, 9.5, 'wwivnet'),      # began before midnight
]
MAY_9 = [
    session('05/09/26', '02:14:55', 'Fr', 2150, 2, 1, 0.1, 'wwivnet'),
    session('05/09/26', '03:30:02', 'To', 12345, 1024, 2048, 1.7, 'rushnet'),
    session('05/09/26', '04:10:40', 'To', 32765, 5, 61, 0.4, 'wwivnet'),       # a stand-in node
    session('05/09/26', '05:02:19', 'Fr', 1, 524, 14336, 101.5, 'wwivnet'),    # widened fields
    session('05/09/26', '12:00:00', 'Fr', 3099, 30, 10, 0.8, 'wwivnet'),
    session('05/09/26', '20:26:23', 'To', 1, 419, 223, 0.1, 'WWIVnet'),
    session('05/09/26', '21:00:00', 'To', 3021, 0, 0, 0.4, 'wwivnet'),         # moved nothing
]
MAY_10_EARLY = [
    session('05/10/26', '00:40:00', 'To', 1, 9, 120, 0.4, 'wwivnet'),
    session('05/10/26', '03:01:00', 'Fr', 3021, 15, 8, 0.1, 'wwivnet'),
]
MAY_10_WRITING = session('05/10/26', '05:20:00', 'To', 1, 7, 33, 0.2, 'wwivnet')
MAY_10_LATER = [
    MAY_10_WRITING,
    session('05/10/26', '11:11:11', 'Fr', 3050, 20, 40, 0.5, 'wwivnet'),
    session('05/10/26', '16:00:00', 'To', 12345, 99, 99, 0.9, 'rushnet'),
]
MAY_11_EARLY = [
    session('05/11/26', '00:01:00', 'Fr', 3099, 1, 2, 0.5, 'wwivnet'),
    session('05/10/26', '23:59:30', 'To', 3021, 50, 70, 3.0, 'wwivnet'),       # began before midnight
    session('05/11/26', '02:00:00', 'To', 1, 8, 16, 0.3, 'wwivnet'),
]

WWIV5_DAT_BASE = {
    'config.dat': config_dat('gfiles\\', 'data\\'),
    'data/networks.dat': networks_dat([(1, 'fsxnet', 'nets\\fsxnet\\', 0), (0, 'wwivnet', 'nets\\wwivnet\\', 2150)]),
    'nets/wwivnet/callout.net': '@1 &\r\n@3021\r\n',
    'NETLOG/NETLOG.CFG': CONFIG,
}

# The config.dat case: a Windows system of a 2019 build (CR LF, the time without its second colon),
# run on 1 and 2 January 2020.
NEW_YEAR_OLDER = [
    '12/29/19 21:0000 To     1, S:  10k, R:  20k            0.5 min  wwivnet',
]
DEC_30 = [
    '12/30/19 01:1500 To     1, S:  33k, R: 410k            1.1 min  wwivnet',
    '12/30/19 13:4510 Fr  3021, S:  40k, R:  22k            0.2 min  wwivnet',
    '12/30/19 18:2005 To 32765, S:   5k, R:  61k            0.4 min  fsxnet',
]
DEC_31 = [
    '12/31/19 00:1000 Fr  3050, S:   2k, R:  12k            0.1 min  wwivnet',
    '12/31/19 08:3000 To     1, S:  64k, R:1536k            4.2 min  wwivnet',
    '12/31/19 12:0000 To  4200            0.1 min  wwivnet',                        # no kilobytes: nothing
    '12/31/19 14:0000 Fr  3050, S:   2, R:   1k            0.1 min  wwivnet',      # damaged: not read
    '12/31/19 16:0000 To  3021, S:  12k, R:  48k,  2400 cps    0.3 min  wwivnet',  # a rate of its own
    '',
    '01/01/20 00:0100 Fr  3021, S:   4k, R:   2k            0.1 min  wwivnet',
    '12/31/19 23:5500 To     1, S: 220k, R:3900k            9.5 min  wwivnet',      # began before midnight
]
JAN_1 = [
    '01/01/20 09:1200 Fr  3021, S:  88k, R:  37k            0.5 min  wwivnet',
    '01/01/20 15:4033 To     1, S:  12k, R:  48k            0.3 min  wwivnet',
    '01/02/20 00:3010 To     1, S:   9k, R: 120k            0.4 min  wwivnet',
]

CASES = {
    # An ordinary December day: three logs, nodes on and off the callout list, local and not.
    'ordinary-day': {
        'steps': [('2026-12-22 06:10:00', ['/L', '/N3021'], {
            'GFILES/NETDAT2.LOG': day_log(12, 20, 26, [(3021, 2), (3099, 1), (1, 1)]),
            'GFILES/NETDAT1.LOG': day_log(12, 21, 26, [(3021, 3), (3050, 1), (3100, 2), (2999, 1)]),
            'GFILES/NETDAT0.LOG': day_log(12, 22, 26, [(3050, 1), (5005, 1)]),
        })],
    },
    # Yesterday the 9th, then the 10th: the daily heading's day pad.
    'ninth-and-tenth': {
        'steps': [
            ('2026-03-10 05:00:00', [], {
                'GFILES/NETDAT1.LOG': day_log(3, 9, 26, [(3021, 2)]),
                'GFILES/NETDAT0.LOG': day_log(3, 10, 26, [(3050, 1)]),
            }),
            ('2026-03-11 05:00:00', [], {
                'GFILES/NETDAT2.LOG': day_log(3, 9, 26, [(3021, 2)]),
                'GFILES/NETDAT1.LOG': day_log(3, 10, 26, [(3050, 1), (3021, 1)]),
                'GFILES/NETDAT0.LOG': day_log(3, 11, 26, [(3099, 1)]),
            }),
        ],
        'keep_each': ['NETLOG/DAYSTAT.DOC'],
    },
    # Runs from the last days of December into January: last month from last year's file.
    'january-with-last-year': {
        'steps': [
            ('2026-12-31 06:00:00', [], {
                'GFILES/NETDAT2.LOG': day_log(12, 29, 26, [(3021, 1)]),
                'GFILES/NETDAT1.LOG': day_log(12, 30, 26, [(3021, 2), (3050, 1)]),
                'GFILES/NETDAT0.LOG': day_log(12, 31, 26, [(3099, 1)]),
            }),
            ('2027-01-02 06:00:00', ['/Y'], {
                'GFILES/NETDAT2.LOG': day_log(12, 31, 26, [(3099, 1), (3021, 1)]),
                'GFILES/NETDAT1.LOG': day_log(1, 1, 27, [(3050, 2)]),
                'GFILES/NETDAT0.LOG': day_log(1, 2, 27, [(3021, 1)]),
            }),
        ],
    },
    # January with no file of last year: no last-month and no last-year sections.
    'january-without-last-year': {
        'steps': [('2027-01-05 06:00:00', [], {
            'GFILES/NETDAT1.LOG': day_log(1, 4, 27, [(3021, 1), (3050, 2)]),
            'GFILES/NETDAT0.LOG': day_log(1, 5, 27, [(3021, 1)]),
        })],
    },
    # WWIV 5 with config.json and networks.json: net.log with two networks and FTN sessions, node 0
    # and 32765, widened fields, a session that began before midnight, a half-written last line; a
    # second run the same day adds nothing, the next day's counts the day that was today.
    # Checked by hand: yesterday (05/09) is 4 connections of 975 KB sent and 14570 received, 102.5
    # minutes, rates 512 + 2499 + 853 + 109568, so 1.0, 14.6, 15.5 MB, 1.7 hours and 28358 in the
    # daily totals; node 1's May record is 4 connections, 1006 + 15500 KB, 104.3 minutes and the
    # rate (56033 + 5154) / 2 = 30593 of its two days' averages; node 3021's 05/07 session and its
    # empty 05/09 one count nothing. Step 2's files equal step 1's; step 3 adds 05/10 alone (node 1
    # to 6 connections and 104.9 minutes, the month to 14), the 9th refused by the marks. net.log
    # counts no messages, so every message figure of the bulletin and the report is n/a.
    'wwiv5-config-json': {
        'base': WWIV5_JSON_BASE,
        'steps': [
            ('2026-05-10 06:00:00', ['/N3021'], {
                'gfiles/net.log': net_log(MAY_OLDER + MAY_8 + MAY_9 + MAY_10_EARLY, last=MAY_10_WRITING[:44]),
            }),
            ('2026-05-10 18:00:00', ['/N3021'], {
                'gfiles/net.log': net_log(MAY_OLDER + MAY_8 + MAY_9 + MAY_10_EARLY + MAY_10_LATER),
            }),
            ('2026-05-11 06:00:00', ['/N3021'], {
                'gfiles/net.log': net_log(MAY_OLDER + MAY_8 + MAY_9 + MAY_10_EARLY + MAY_10_LATER + MAY_11_EARLY),
            }),
        ],
        'keep_each': ['NETLOG/DAYSTAT.DOC', 'NETLOG/NLMONTH.26', 'NETLOG/NLYEAR.26', 'NETLOG/N3021.26'],
    },
    # WWIV 5 with config.dat and networks.dat, CR LF and the old time form, over the new year.
    # Checked by hand: the daily totals of 12/31/19 are 4 connections (the line without kilobytes
    # and the damaged one count nothing), 298 and 5496 KB, 14.1 minutes, rates 2389 + 6502 + 3413 +
    # 7402 (the cps field is not the rate), so .3, 5.5, 5.8 MB, .2 hours and 4926; NLMONTH.19 holds
    # 6 connections after both runs, the second run's day before yesterday being refused by the marks.
    # Every message figure is n/a, as net.log counts none.
    'wwiv5-config-dat': {
        'base': WWIV5_DAT_BASE,
        'steps': [
            ('2020-01-01 07:00:00', [], {
                'gfiles/net.log': net_log(NEW_YEAR_OLDER + DEC_30 + DEC_31, eol='\r\n'),
            }),
            ('2020-01-02 07:00:00', ['/Y'], {
                'gfiles/net.log': net_log(NEW_YEAR_OLDER + DEC_30 + DEC_31 + JAN_1, eol='\r\n'),
            }),
        ],
        'keep_each': ['NETLOG/DAYSTAT.DOC', 'NETLOG/NLMONTH.19', 'NETLOG/NLYEAR.20'],
    },
    # The reports on a hand-made year: records out of order, several per node, both ends of the
    # local range and just outside it, a node whose records sum to 0 connections, a month 0 record;
    # and an empty year.
    'reports': {
        'files': {
            'NETLOG/NLYEAR.26': b''.join([
                record(3050, 5, 4, 500, 1500, 2400, 30.5, '05/20/26', '10:00:00'),
                record(3000, 2, 2, 100, 200, 1200, 3.0, '02/11/26', '11:11:11'),
                record(3021, 3, 7, 1234, 5678, 1650, 95.0, '03/31/26', '23:59:59'),
                record(2999, 3, 9, 999, 999, 2900, 12.0, '03/02/26', '01:02:03'),
                record(3050, 1, 1, 10, 20, 1200, 0.5, '01/05/26', '08:00:00'),
                record(3099, 12, 5, 40000, 60000, 1000, 600.0, '12/01/26', '00:00:01'),
                record(3100, 12, 3, 30, 30, 2400, 1.5, '12/01/26', '00:00:02'),
                record(3021, 1, 2, 50, 60, 2400, 4.5, '01/30/26', '12:00:00'),
                record(3060, 4, 0, 0, 0, 0, 0.0, '04/04/26', '04:04:04'),
                record(3050, 3, 2, 5, 5, 1000, 1.0, '03/03/26', '03:03:03'),
                record(3021, 0, 1, 1, 1, 100, 0.1, '00/00/26', '00:00:00'),
            ]),
            'NETLOG/NLYEAR.25': b'',
        },
        'steps': [
            ('2026-12-22 06:00:00', ['/L', '/N3021'], {}),
            ('2026-12-22 06:05:00', ['/Y'], {}),
            ('2026-12-22 06:10:00', ['/Y2025', '/L'], {}),
            ('2026-12-22 06:15:00', ['/Y2025', '/N3050'], {}),
        ],
    },
}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data.encode('latin-1') if isinstance(data, str) else data)


def snapshot(root):
    out = {}
    for d, _, names in os.walk(root):
        for n in names:
            p = os.path.join(d, n)
            with open(p, 'rb') as f:
                out[os.path.relpath(p, root)] = f.read()
    return out


def make(name, case):
    dest = os.path.join(HERE, name)
    shutil.rmtree(dest, ignore_errors=True)
    base = dict(case.get('base', BASE))
    base.update(case.get('files', {}))
    for rel, data in base.items():
        write(os.path.join(dest, 'base', rel), data)
    work = tempfile.mkdtemp()
    for rel, data in base.items():
        write(os.path.join(work, rel), data)
    os.makedirs(os.path.join(work, 'GFILES'), exist_ok=True)
    steps = []
    for i, (when, args, logs) in enumerate(case['steps'], 1):
        for n in range(3):
            p = os.path.join(work, 'GFILES', 'NETDAT%d.LOG' % n)
            if os.path.exists(p):
                os.remove(p)
        for rel, data in logs.items():
            write(os.path.join(dest, 'step%d' % i, rel), data)
            write(os.path.join(work, rel), data)
        date, _ = when.split(' ')
        y, mo, d = (int(x) for x in date.split('-'))
        result = model.run(work, (y, mo, d), args, {})
        assert result.status == 0, (name, i, result.status)
        for p in result.removed:
            os.remove(p)
        for p, data in result.files.items():
            write(p, data)
        now = snapshot(work)
        for rel in case.get('keep_each', []):
            if rel in now:
                write(os.path.join(dest, 'expected', 'step%d' % i, rel), now[rel])
        steps.append('%s|%s' % (when, ' '.join(args)))
    for rel, data in snapshot(work).items():
        if rel.startswith('NETLOG' + os.sep) and rel != os.path.join('NETLOG', 'NETLOG.CFG'):
            write(os.path.join(dest, 'expected', rel), data)
    with open(os.path.join(dest, 'steps.txt'), 'w') as f:
        f.write('\n'.join(steps) + '\n')
    shutil.rmtree(work)


if __name__ == '__main__':
    for name, case in CASES.items():
        make(name, case)
    print('golden cases written:', ', '.join(CASES))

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
    base = dict(BASE)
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
        for rel in case.get('keep_each', []):
            write(os.path.join(dest, 'expected', 'step%d' % i, rel), snapshot(work)[rel])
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

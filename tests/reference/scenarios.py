"""Random but realistic multi-day BBS scenarios for the differential test.

A scenario is a BBS main directory (CHAIN.TXT, CALLOUT.NET, NETLOG\\NETLOG.CFG,
the text and data directories) and a list of runs.  Before each run the three
network logs stand as the BBS would have left them at that moment: today's
NETDAT0.LOG holds the connections since the last rotation, and at each rotation
NETDAT0 becomes NETDAT1 and NETDAT1 becomes NETDAT2.  The rotation time may lie
off midnight, so one log can span two dates, months or years.

Seeds from WWIV5_SEEDS on are WWIV 5 systems instead: no CHAIN.TXT, their directories in
config.json or config.dat, their networks in networks.json or networks.dat, and one net.log
that every session of every network appends its line to when it ends; now and then with the
netdat logs of WWIV 5.6 and later beside it, which are no connection logs. One WWIV 5 seed in
five is a system that still runs the DOS network programs: no net.log, and the NETDAT logs of
the 4.x layout in gfiles, rotating day by day, now and then one of them of the newer layout.

`make(seed)` returns a plain dict:
    setup: {relative path: bytes} written before the first run (directories
           are created from the paths; b'{ROOT}' stands for the BBS directory)
    dirs:  directories to create even when empty (for /P)
    env:   extra environment of every run
    runs:  [{'when': (y, m, d, H, M, S), 'args': [...],
             'files': {relative path: bytes or None (absent)},
             'lower_names': bool}]   # rename the program's files to lower case first
"""

import datetime
import json
import random
import struct

RECORD = struct.Struct('<hhhh8s8shf7i')     # the 58-byte statistics record

CRLF = b'\r\n'
DAY = datetime.timedelta(days=1)


def crlf(lines, last_end=True, eol=CRLF):
    data = eol.join(l.encode('latin-1') for l in lines)
    return data + eol if (last_end and lines) else data


class Gen:
    def __init__(self, seed):
        self.seed = seed
        self.r = random.Random(seed)
        # One seed in 25 is a hub's: logs of megabytes and a thousand nodes and more, which the
        # program reads on several threads and whose bulletin it makes in parts.
        self.hub = seed % 25 == 13

    # -- the directory ---------------------------------------------------
    def layout(self):
        r = self.r
        self.netlog = r.choice(['NETLOG'] * 4 + ['netlog', 'NetLog'])
        self.chain_name = r.choice(['CHAIN.TXT'] * 4 + ['chain.txt', 'Chain.Txt'])
        self.env = {'TZ': 'UTC', 'QUILLMERE_DRIVE_C': '{ROOT}'}
        text_disk = r.choice(['GFILES', 'gfiles', 'GFiles', 'TEXT'])
        data_disk = r.choice(['DATA', 'data', 'Data'])
        if r.random() < 0.1:
            text_disk = ''           # logs in the main directory itself
        if r.random() < 0.1:
            data_disk = text_disk    # one directory for both

        def dir_text(disk):
            if disk == '':
                return r.choice(['', '   '])
            form = r.choice(['upper\\', 'upper\\', 'upper', 'asis\\', 'asis', 'asis/',
                             'abs', 'abs/', 'drive', 'dot'])
            name = disk.upper() if form.startswith('upper') else disk
            if form == 'abs':
                return '{ROOT}/' + disk
            if form == 'abs/':
                return '{ROOT}/' + disk + '/'
            if form == 'drive':
                return 'C:\\' + disk.upper() + '\\'
            if form == 'dot':
                return '.\\' + disk + '\\'
            tail = form[-1] if form[-1] in '\\/' else ''
            pad = ' ' * r.choice([0, 0, 0, 2])
            return name + tail + pad

        self.text_dir = text_disk
        self.data_dir = data_disk
        chain = ['1', 'SYSOP', 'Sysop Name', 'Denver, CO', '30', 'M', '0', '01/01/90',
                 '255', '0', '0', '1', '0', '19200', '1', 'WWIV']
        chain = [r.choice([c, c + '   ']) for c in chain]
        chain += [dir_text(text_disk), dir_text(data_disk)]
        for _ in range(r.choice([0, 0, 1, 3])):
            chain.append(r.choice(['0', '2400', 'COM1', '']))
        self.setup = {self.chain_name: crlf(chain, r.random() < 0.9)}

        case = r.choice(['upper'] * 5 + ['lower', 'mixed'])
        self.log_names = {}
        for n in (0, 1, 2):
            base = 'NETDAT%d.LOG' % n
            self.log_names[n] = {'upper': base, 'lower': base.lower(),
                                 'mixed': 'NetDat%d.Log' % n}[case]
        self.decoy = r.random() < 0.08 and case != 'lower'
        callout_name = r.choice(['CALLOUT.NET'] * 4 + ['callout.net', 'Callout.Net'])
        self.callout_path = self.join(self.data_dir, callout_name)

    @staticmethod
    def join(d, name):
        return d + '/' + name if d else name

    # -- nodes and configuration ----------------------------------------
    def nodes(self):
        r = self.r
        low = r.choice([3000, 3000, 2000, 4100])
        high = low + r.choice([99, 99, 50, 999])
        if r.random() < 0.08:
            low, high = high, low            # an empty local range
        pool = set()
        for _ in range(r.randint(3, 14)):
            kind = r.random()
            if kind < 0.45:
                pool.add(r.randint(min(low, high), max(low, high)))
            elif kind < 0.9:
                pool.add(r.randint(1000, 9999))
            else:
                pool.add(r.choice([1, 2, 50, 207, 999]))
        if self.hub:
            while len(pool) < 1100:
                pool.add(r.randint(1000, 32767))
        if r.random() < 0.5:
            pool.add(low)
        if r.random() < 0.5:
            pool.add(high)
        if r.random() < 0.3:
            pool.add(low - 1)
        if r.random() < 0.3:
            pool.add(high + 1)
        self.pool = sorted(pool)
        self.weights = [r.choice([1, 1, 2, 5, 10]) for _ in self.pool]
        area = r.choice(['303'] * 6 + ['70', '2125', ''])
        cfg = [r.choice([area, area + '  ']), str(low), r.choice([str(high), str(high) + ' '])]
        if r.random() < 0.1:
            cfg.append('extra line')
        self.setup[self.netlog + '/NETLOG.CFG'] = crlf(cfg, r.random() < 0.9)
        self.low, self.high = low, high

        callout = [n for n in self.pool if r.random() < 0.6]
        quiet = [r.randint(1000, 9999) for _ in range(r.choice([0, 1, 2]))]
        lines = []
        for n in callout + quiet:
            lines.append('@%d' % n + r.choice(['', ' &', ' !', ' & %15', '\t$', ' "Some BBS"']))
        r.shuffle(lines)
        junk = ['; WWIV callout list', '', ' @%d' % r.choice(self.pool), '@0', '@-5', '@abc',
                '#3021', '@99999', '@1234567', '@12.5', '@30 21', '@', 'x@4000', '@&HBBD',
                '@1E3', '@3e3x', '@+3001']
        for _ in range(r.randint(0, 5)):
            lines.insert(r.randint(0, len(lines)), r.choice(junk))
        if callout and r.random() < 0.2:
            lines.append('@%d' % callout[0])        # listed twice
        if r.random() < 0.05:
            lines.insert(0, '@0.4')                  # an entry for node 0
        if r.random() < 0.07:
            self.callout = None                      # no CALLOUT.NET at all
        else:
            self.callout = crlf(lines, r.random() < 0.9, r.choice([CRLF] * 9 + [b'\n']))
            self.setup[self.callout_path] = self.callout

    # -- the connections --------------------------------------------------
    def timeline(self):
        r = self.r
        start = r.choice([
            datetime.date(2026, 12, r.randint(26, 30)),
            datetime.date(2026, 12, r.randint(26, 30)),
            datetime.date(2027, 1, r.randint(26, 29)),
            datetime.date(2026, r.randint(1, 11), 26),
            datetime.date(2026, r.randint(1, 12), r.randint(1, 20)),
            datetime.date(1999, 12, r.randint(27, 30)),
            datetime.date(2049, 12, 29),
            datetime.date(2005, 2, 25),
            datetime.date(2028, 2, 26),
        ])
        self.days = r.randint(3, 9) if not self.hub else 3
        hour = r.choice([0, 0, 0, 1, 4, 23, 22])
        minute = r.choice([0, 0, 30, 15])
        self.rotation = datetime.datetime(start.year, start.month, start.day, hour, minute)
        if hour >= 20:
            self.rotation -= DAY        # the log of a day began the evening before
        self.first_segment = r.choice([-2, -2, -2, -1, 0, 1])
        begin = self.rotation + self.first_segment * DAY
        self.begin = begin
        end = self.rotation + (self.days + 1) * DAY
        per_day = r.choice([4, 10, 25, 45]) if not self.hub else 4000
        mean_gap = 86400.0 / per_day
        t = begin + datetime.timedelta(seconds=r.uniform(0, mean_gap))
        self.conns = []
        self.damaged = r.random() < 0.3
        self.eol = r.choice([CRLF] * 9 + [b'\n'])     # WWIV 5 on Linux ends lines with LF
        while t < end:
            self.conns.append(self.connection(t))
            gap = r.expovariate(1.0 / mean_gap)
            if r.random() < 0.04:
                gap = 0                    # two connections in the same second
            t += datetime.timedelta(seconds=max(gap, 0))
            t = t.replace(microsecond=0)

    def connection(self, t):
        r = self.r
        node = r.choices(self.pool, self.weights)[0]
        c = {'t': t, 'node': node}
        c['sent'] = r.choice([0, r.randint(0, 50), r.randint(0, 900), r.randint(0, 9999)])
        c['recd'] = r.choice([0, r.randint(0, 99), r.randint(0, 2000), r.randint(0, 99999)])
        if r.random() < 0.08:
            c['sent'] = c['recd'] = 0        # a call that moved nothing
        c['text'] = self.block(c)
        return c

    def block(self, c):
        r = self.r
        t = c['t']
        date = t.strftime('%m/%d/') + '%02d' % (t.year % 100)
        time = t.strftime('%H:%M:%S')
        if self.damaged and r.random() < 0.03:
            date = r.choice(['13/05/%02d' % (t.year % 100), '00/12/%02d' % (t.year % 100),
                             t.strftime('%m/%d/') + '2x', '01/01/80', t.strftime('%m/%d/') + '76',
                             t.strftime('%m/%d/') + '75', t.strftime('%m/%d'), '1a/0b/cd'])
        node = c['node']
        nf = r.choice(['%5d  ', '%5d  ', '%-7d', '%7d', '@%-6d', '%d,'])
        node_field = (nf % node)[:7].ljust(7)
        if self.damaged and r.random() < 0.03:
            node_field = r.choice(['  99999', ' 40000 ', ' BBS   ', '  32768'])
        if self.damaged and r.random() < 0.01:
            date = time = ' ' * 8               # a line without date and time
        sent = '%4d' % c['sent'] if c['sent'] or r.random() < 0.7 else '    '
        recd = c['recd']
        if 1000 <= recd < 10000 and r.random() < 0.2:
            recd_field = '{:,}'.format(recd)
        else:
            recd_field = '%5d' % recd
        line = ('=' + date.ljust(8)[:8] + ' ' + time + ' ' + r.choice(['To', 'Fr']) + ' '
                + node_field + ' Sent: ' + sent + 'k Recd:' + recd_field + 'k')
        if r.random() < 0.04:
            line = line[:40]                   # no received field at all
        lines = [line]
        cps = r.choice([1200, 1650, 2400, 2900, 1400, 980, 3100, 0])
        minutes = round(r.uniform(0.1, 40.0), r.choice([1, 1, 1, 2, 0]))
        total = r.randint(0, 120)
        local = r.randint(0, total)

        def cps_line(v):
            word = r.choice(['CPS', 'CPS', 'cps', 'Cps'])
            form = r.choice(['%6d', '%6d', '%-6d', '%5dc'])
            value = form % v
            if self.damaged and r.random() < 0.05:
                value = r.choice(['1,650 ', '9E+999', ' -2400', '  12.5', '1.2D3 ', '&H960 ',
                                  '&O4540', '&4540 ', '2.4e3 ', '+ 1 2 '])
            return ' ' + word + ' :    ' + value[:6].ljust(6) + r.choice(['', ' cps', ''])

        def time_line(v):
            word = r.choice(['TIME', 'TIME', 'Time', 'time'])
            if r.random() < 0.15:
                value = ('%g min' % v).rjust(10)[:10]
            else:
                value = r.choice(['%10.1f', '%10.2f', '%10s']) % v
            return ' ' + word + ' online  : ' + value

        def msg_line(word, v):
            word = word if r.random() < 0.85 else word.lower()
            return '!  ' + word + '  ' + ('%7d' % v)

        follow = []
        if r.random() < 0.9:
            follow.append(cps_line(cps))
        if r.random() < 0.9:
            follow.append(time_line(minutes))
        if r.random() < 0.3:
            follow.insert(r.randint(0, len(follow)),
                          r.choice(['   Sending 3 packets', ' -- bundle received', '  fido hold']))
        if r.random() < 0.05 and follow:
            follow.append(cps_line(r.choice([1200, 2400])))   # a later rate replaces
        if r.random() < 0.1:
            follow.reverse()
        ending = r.choices(['local', 'local+blank', 'blank', 'blanks', 'localfirst',
                            'totalonly', 'none', 'control'],
                           [55, 10, 10, 5, 5, 6, 2, 1])[0]
        if ending in ('local', 'local+blank'):
            follow += [msg_line('TOTAL', total), msg_line('LOCAL', local)]
            if ending == 'local+blank':
                follow.append('')
        elif ending == 'blank':
            follow += [msg_line('TOTAL', total), '']
        elif ending == 'blanks':
            follow += [msg_line('TOTAL', total), '     ']
        elif ending == 'localfirst':
            follow += [msg_line('LOCAL', local), msg_line('TOTAL', total)]
        elif ending == 'totalonly':
            follow += [msg_line('TOTAL', total)]
        elif ending == 'control':
            follow += ['\x1a']
        if self.damaged and r.random() < 0.004:
            follow += ['  packet %d of 120 sent' % n for n in range(120)]   # a runaway block
        if self.damaged and r.random() < 0.01:
            follow.insert(r.randint(0, len(follow)), r.choice([
                '\x00\xff\xfe binary \x1b[0m\x00', '\r', 'line\rwith a lone CR', 'x' * 70000,
                '=' + '\xdb' * 60, '\xe9\xe8 CPS : 1200']))
        if r.random() < 0.05:
            follow.insert(0, '')                  # blank line right after the connection
        return lines + follow

    # -- runs --------------------------------------------------------------
    def segment_of(self, t):
        return (t - self.rotation) // DAY

    def log_text(self, seg, until=None):
        lines = []
        start = self.rotation + seg * DAY
        lines.append('WWIV network log for ' + start.strftime('%m/%d/%y'))
        lines.append('')
        for c in self.conns:
            if start <= c['t'] < start + DAY and (until is None or c['t'] < until):
                lines += c['text']
        return crlf(lines, self.r.random() < 0.95, self.eol)

    def command(self, when):
        r = self.r
        y = when.year
        node = r.choice(self.pool)
        choices = [
            [], [], [], [], [],
            ['/L'], ['/l'],
            ['/N%d' % node], ['/n%d' % node], ['/N%d' % r.randint(1000, 9999)], ['/N0%d' % node],
            ['/Y'], ['/Y%d' % y], ['/Y%02d' % (y % 100)], ['/y'], ['/Y0'],
            ['/Y%d' % (y - 1)],
            ['/Y', '/N%d' % node], ['/N%d' % node, '/L'], ['/Y%d' % y, '/L'],
            ['/L/N%d' % node], ['/Y', '/N%d' % node, '/L'],
            ['/Y19x%d' % (y % 100)] if y < 2000 else ['/Y20x%02d' % (y % 100)],
            ['/N%d' % node, '/Y%d' % y],
        ]
        args = list(r.choice(choices))
        if r.random() < 0.35:
            out = r.choice(self.out_dirs)
            args.insert(r.randint(0, len(args)), '/P' + out)
        if r.random() < 0.15:
            args = [' '.join(args)] if args else args
        if r.random() < 0.015:
            args.append('/N999')                    # refused node number
        return args

    def runs(self):
        r = self.r
        self.out_dirs = []
        self.dirs = []
        for name, text in [('OUT', 'OUT'), ('out', 'out\\'), ('stats', 'STATS/'),
                           ('BBS-OUT', 'bbs-out'), ('bul_1', 'BUL_1\\'), ('OUT', 'C:\\OUT\\'),
                           ('OUT', '.\\OUT'), (None, 'NETLOG\\')]:
            if r.random() < 0.5:
                if name:
                    self.dirs.append(name)
                    if r.random() < 0.1:              # a test file left from an earlier run
                        self.setup[name + '/' + r.choice(['TST.TST', 'tst.tst'])] = b'old'
                self.out_dirs.append(text)
        if not self.out_dirs:
            self.dirs.append('OUT')
            self.out_dirs.append('OUT\\')
        # The BBS's own directories are there from the start, also before any log is.
        for d in (self.text_dir, self.data_dir):
            if d and d not in self.dirs:
                self.dirs.append(d)
        runs = []
        for d in range(self.days + 1):
            day = (self.rotation + d * DAY).date() + (DAY if self.rotation.hour >= 20 else 0 * DAY)
            if d > 0 and r.random() < 0.08:
                continue                           # the system was down that day
            times = sorted(r.sample(range(1, 24 * 60 - 2), r.choice([1, 1, 2, 3, 4])))
            for minutes in times:
                when = datetime.datetime(day.year, day.month, day.day, minutes // 60,
                                         minutes % 60, r.randint(0, 59))
                seg = self.segment_of(when)
                files = {}
                for n in (0, 1, 2):
                    path = self.join(self.text_dir, self.log_names[n])
                    s = seg - n
                    if s < self.first_segment:
                        files[path] = None
                    else:
                        files[path] = self.log_text(s, when if n == 0 else None)
                    if self.decoy:
                        decoy = self.join(self.text_dir, 'netdat%d.log' % n)
                        files[decoy] = crlf(['=01/01/90 00:00:01 To   1234  Sent:  999k, Recd  999k'])
                args = self.command(when)
                if r.random() < 0.01:
                    args.append('/Pnowhere')              # a directory that is not there
                if r.random() < 0.01:
                    args.append(r.choice(['/N40000', '/Y99999', '/Y32768']))   # too big for 16 bits
                cfg = self.netlog + '/NETLOG.CFG'
                trouble = r.random()
                if trouble < 0.01:
                    files[self.chain_name] = None         # CHAIN.TXT gone for one run
                elif trouble < 0.015:
                    lines = self.setup[self.chain_name].split(b'\r\n')
                    files[self.chain_name] = b'\r\n'.join(lines[:17])     # a short CHAIN.TXT
                elif trouble < 0.02:
                    files[cfg] = b'303\r\n40000\r\n3099\r\n'              # a node beyond 16 bits
                elif trouble < 0.025:
                    lines = self.setup[self.chain_name].split(b'\r\n')
                    lines[16] = b'GFILEZ\\'                               # a typing error on line 17
                    files[self.chain_name] = b'\r\n'.join(lines)
                else:
                    if runs and self.chain_name in runs[-1]['files']:
                        files[self.chain_name] = self.setup[self.chain_name]
                    if runs and cfg in runs[-1]['files']:
                        files[cfg] = self.setup[cfg]
                runs.append({'when': when.timetuple()[:6], 'args': args,
                             'files': files, 'lower_names': r.random() < 0.1})
        return runs


class History:
    """Statistics files as earlier runs of the year (and of the year before)
    would have left them, with now and then a damaged value."""

    def __init__(self, gen):
        self.g = gen
        self.r = gen.r

    def figure(self, damaged):
        r = self.r
        v = {'connects': r.choice([r.randint(1, 20), r.randint(1, 400), r.randint(1, 3000)]),
             'netTime': r.choice([r.uniform(0, 50), r.uniform(0, 5000), r.uniform(0, 90000)]),
             'kbSent': r.choice([r.randint(0, 900), r.randint(0, 90000), r.randint(0, 5000000)]),
             'kbRecd': r.choice([r.randint(0, 900), r.randint(0, 90000), r.randint(0, 30000000)]),
             'cps': r.choice([0, r.randint(900, 3200), r.randint(900, 3200)]),
             'total': r.choice([r.randint(0, 500), r.randint(0, 20000), r.randint(0, 150000)])}
        v['netTime'] = float('%.1f' % v['netTime'])
        if damaged and r.random() < 0.25:
            what = r.choice(['connects', 'netTime', 'kb', 'cps', 'total'])
            if what == 'connects':
                v['connects'] = r.choice([32767, r.randint(32600, 32767), -5, 0])
            elif what == 'netTime':
                v['netTime'] = r.choice([6.5e6, 2.5e7, 1.5e-8, float('nan'), float('inf'),
                                         -12.5, 12.345678, 1e9])
            elif what == 'kb':
                v['kbRecd'] = r.choice([2147483000, 2 ** 31 - 1, -40000, 123456789])
            elif what == 'cps':
                v['cps'] = r.choice([-2400, 2147483647, 1])
            else:
                v['total'] = r.choice([2147483647, -1, 99999, 100000])
        return v

    def record(self, node, year, month, day, stamp, v):
        r = self.r
        local = r.randint(0, abs(v['total'])) if abs(v['total']) < 10 ** 9 else 0
        date = '%02d/%02d/%02d' % (month % 100, day % 100, year % 100)
        kb_total = (v['kbSent'] + v['kbRecd'] + 2 ** 31) % 2 ** 32 - 2 ** 31
        net = (v['total'] - local + 2 ** 31) % 2 ** 32 - 2 ** 31
        return RECORD.pack(node, year, month, day, date.encode(), stamp.encode(), v['connects'],
                           v['netTime'], v['total'], kb_total, v['cps'], v['kbSent'],
                           v['kbRecd'], local, net)

    def stamp(self):
        r = self.r
        return '%02d:%02d:%02d' % (r.randint(0, 23), r.randint(0, 59), r.randint(0, 59))

    def year_files(self, year, upto, upto_day, nodes, damaged):
        """NLMONTH and NLYEAR of one year, months 1 to upto (the last one only
        to day upto_day)."""
        r = self.r
        month_recs = []
        year_recs = []
        for m in range(1, 13):
            if m > upto or (m == upto and upto_day < 1):
                month_recs.append(RECORD.pack(0, 0, 0, 0, b' ' * 8, b' ' * 8, 0, 0.0,
                                              0, 0, 0, 0, 0, 0, 0))
                continue
            last = upto_day if m == upto else 28
            day = r.randint(1, last)
            month_recs.append(self.record(r.choice(nodes), year, m, day, self.stamp(),
                                          self.figure(damaged)))
            for n in nodes:
                if r.random() < 0.55:
                    year_recs.append(self.record(n, year, m, r.randint(1, last), self.stamp(),
                                                 self.figure(damaged)))
        r.shuffle(year_recs)
        if damaged and year_recs and r.random() < 0.3:
            year_recs.insert(r.randint(0, len(year_recs)), r.choice(year_recs))  # a pair twice
        if damaged and r.random() < 0.2:
            n = r.choice(nodes)
            for m in (0, 13, -1):
                year_recs.append(self.record(n, year, m, 5, self.stamp(), self.figure(False)))
        if damaged and r.random() < 0.1:
            n = r.choice(nodes)                   # more than twelve records of one node
            for m in range(1, 13):
                year_recs.append(self.record(n, year, m, 3, self.stamp(), self.figure(False)))
        month_data = b''.join(month_recs)
        year_data = b''.join(year_recs)
        if damaged and r.random() < 0.15:
            year_data += b'\x01' * r.choice([1, 28, 29, 30, 57])   # a torn last record
        if damaged and r.random() < 0.1:
            month_data = month_data[:58 * r.randint(min(upto, 11), 11)]      # fewer than 12 records
        return month_data, year_data

    def make(self):
        g = self.g
        r = self.r
        if r.random() < 0.25:
            return
        damaged = r.random() < 0.25
        nodes = list(g.pool)
        extra = r.choice([0, 0, 5, 20, 130, 250])
        low, high = sorted((g.low, g.high))
        for _ in range(extra):
            if r.random() < 0.5:
                nodes.append(r.randint(low, high))
            else:
                nodes.append(r.randint(1000, 9999))
        nodes = sorted(set(nodes))
        first = g.begin - DAY
        files = [(first.year, first.month, first.day - 2)]
        if first.month == 1 or r.random() < 0.3:
            files.append((first.year - 1, 12, 31))
        names = r.choice(['upper', 'upper', 'lower'])
        for year, upto, upto_day in files:
            if upto_day < 1 and upto == first.month and upto > 1:
                upto, upto_day = upto - 1, 28
            month_data, year_data = self.year_files(year, upto, upto_day, nodes, damaged)
            yy = '%02d' % (year % 100)
            for base, data in (('NLMONTH.', month_data), ('NLYEAR.', year_data)):
                name = base + yy
                if names == 'lower':
                    name = name.lower()
                g.setup[g.netlog + '/' + name] = data
                if base == 'NLYEAR.' and year % 100 < 10:
                    g.setup[g.netlog + '/' + base + str(year % 100)] = data   # the file of /Y5


# Seeds from here on are WWIV 5 systems: config.json or config.dat, networks, one net.log.
WWIV5_SEEDS = 100000


def newer_netdat(r, day, network):
    """A netdat log as WWIV 5.6 and later write it beside net.log: what the network programs did,
    each line its kind and a time. Some of its lines begin with "=" and hold digits where a 4.x
    connection line holds its node and kilobytes, so that one read as a 4.x log would count."""
    lines = ['= %s %s log of the network programs' % (day.strftime('%m/%d/%y'), network)]
    for _ in range(r.randint(0, 12)):
        time = '%02d:%02d:%02d' % (r.randint(0, 23), r.randint(0, 59), r.randint(0, 59))
        kind = r.choice('+-!=')
        if kind == '=':
            # "=" and the time, node in columns 23-29, kilobytes in 37-40 and 48-52
            line = ('=' + time + ' [networkb] ' + ('%7d' % r.randint(1, 9999)) + ' sent' + ('%4d' % r.randint(1, 999))
                    + 'k recd' + ('%6d' % r.randint(1, 99999)) + 'k')
        else:
            line = '%s %s [%s] %s' % (kind, time, r.choice(['networkb', 'network1', 'network2', 'network3']),
                                      r.choice(['Processed 3 messages', 'Connected to @1', 'Sending 2 packets',
                                                'No mail waiting', 'CPS 2400']))
        lines.append(line)
    return crlf(lines, True, r.choice([b'\n', b'\r\n']))


class Wwiv5(Gen):
    """A WWIV 5 system: its directories in config.json (or config.dat), its networks in
    networks.json (or networks.dat), and one net.log in gfiles that every network session
    appends a line to when it ends, never rotated by WWIV (now and then by the sysop)."""

    def layout(self):
        r = self.r
        self.netlog = r.choice(['NETLOG'] * 4 + ['netlog', 'NetLog'])
        self.env = {'TZ': 'UTC', 'QUILLMERE_DRIVE_C': '{ROOT}'}
        self.setup = {}
        gfiles = r.choice(['gfiles', 'gfiles', 'GFiles', 'text'])
        data = r.choice(['data', 'data', 'Data'])
        self.windows = r.random() < 0.3            # paths and line ends of a Windows system

        def dir_text(disk):
            forms = ['rel/', 'rel/', 'rel', 'abs/', 'abs', 'dot/']
            if self.windows:
                forms = ['back', 'back', 'drive', 'upper', 'rel/']
            form = r.choice(forms)
            return {'rel/': disk + '/', 'rel': disk, 'abs/': '{ROOT}/' + disk + '/', 'abs': '{ROOT}/' + disk,
                    'dot/': './' + disk + '/', 'back': disk + '\\', 'drive': 'C:\\' + disk.upper() + '\\',
                    'upper': disk.upper() + '\\'}[form]

        self.gfiles_disk = gfiles
        self.net_log_path = gfiles + '/' + r.choice(['net.log'] * 9 + ['NET.LOG'])
        networks = [('wwivnet', 'WWIVnet', 'nets/wwivnet')]
        if r.random() < 0.5:
            networks.insert(0, ('ftn', 'fsxnet', 'nets/fsxnet'))
        if r.random() < 0.5:
            networks.append(('wwivnet', 'RushNet', 'nets/rushnet'))
        chosen = next(n for n in networks if n[0] == 'wwivnet')
        if r.random() < 0.25:
            chosen = r.choice(networks)
            self.env['QUILLMERE_NETWORK'] = r.choice([chosen[1], chosen[1].lower(), chosen[1].upper()])
        self.networks = networks
        self.chosen = chosen[1].lower()
        self.others = [n[1].lower() for n in networks if n is not chosen] + ['othernet']
        gfiles_text, data_text = dir_text(gfiles), dir_text(data)
        kind = r.choice(['json', 'json', 'json', 'dat', 'both'])
        if kind in ('json', 'both'):
            config = {'header': {'written_by_wwiv_num_version': 570, 'config_revision_number': 3},
                      'systemname': 'Test BBS', 'msgsdir': 'msgs/', 'gfilesdir': gfiles_text,
                      'datadir': data_text, 'max_users': 500}
            text = json.dumps({'config': config}, indent=r.choice([None, 4]))
            self.setup[r.choice(['config.json'] * 5 + ['CONFIG.JSON'])] = text.encode()
        if kind in ('dat', 'both'):
            dat = bytearray(r.choice([5660, 1024, 285]))
            dat[0:5] = b'WWIV\x00'
            old = 'old' if kind == 'both' else ''      # config.json is the current one
            for at, text in ((123, old + gfiles_text), (204, old + data_text)):
                raw = text.encode()
                dat[at:at + len(raw)] = raw
            self.setup['config.dat'] = bytes(dat)
        if r.random() < 0.15:
            # a CHAIN.TXT left from a door, naming logs of another directory: not read
            chain = ['1'] * 16 + ['OLD\\', 'OLD\\']
            self.setup['CHAIN.TXT'] = crlf(chain)
            self.setup['OLD/NETDAT1.LOG'] = crlf(['=01/01/90 00:00:01 To   1234  Sent:  999k, Recd  999k'])
            self.setup['OLD/CALLOUT.NET'] = crlf(['@1234'])
        if r.random() < 0.6 or kind == 'dat':
            records = b''
            for n in networks:
                rec = bytearray(100)
                rec[0] = 0 if n[0] == 'wwivnet' else 1
                name, d = n[1].encode(), dir_text(n[2]).encode()
                rec[1:1 + len(name)] = name
                rec[17:17 + len(d)] = d
                rec[86:88] = struct.pack('<H', r.randint(1, 30000))
                records += bytes(rec)
            if r.random() < 0.5 and kind != 'dat':
                self.setup[data + '/networks.dat'] = b'\x00' * 100 * len(networks)   # the older list
            else:
                self.setup[data + '/networks.dat'] = records
        if kind != 'dat' or r.random() < 0.5:
            items = [{'type': n[0], 'name': n[1], 'dir': dir_text(n[2]), 'sysnum': r.randint(1, 30000)}
                     for n in networks]
            if r.random() < 0.2:
                for item in items:
                    item['type'] = 0 if item['type'] == 'wwivnet' else 1
            self.setup[data + '/networks.json'] = json.dumps({'networks': items}, indent=4).encode()
        self.callout_path = chosen[2] + '/' + r.choice(['callout.net'] * 4 + ['CALLOUT.NET'])
        self.newer_netdat = r.random() < 0.3        # WWIV 5.6 and later: netdat logs beside net.log

    def timeline(self):
        r = self.r
        start = r.choice([
            datetime.date(2026, 12, r.randint(26, 30)),
            datetime.date(2027, 1, r.randint(26, 29)),
            datetime.date(2026, r.randint(1, 11), 26),
            datetime.date(2026, r.randint(1, 12), r.randint(1, 20)),
            datetime.date(2024, 2, 26),
            datetime.date(2019, 12, 29),
            datetime.date(2049, 12, 29),
        ])
        self.days = r.randint(3, 8) if not self.hub else 3
        self.begin = datetime.datetime(start.year, start.month, start.day) - 2 * DAY
        self.start = datetime.datetime(start.year, start.month, start.day)
        end = self.start + (self.days + 1) * DAY
        per_day = r.choice([4, 10, 25, 45]) if not self.hub else 4000
        # line ends as WWIV writes them, and as copies and editors leave them
        if self.windows:
            self.eol = r.choice([b'\r\n'] * 6 + [b'\r\r\n', b' \r\n', b'\t\r\n'])
        else:
            self.eol = r.choice([b'\n'] * 6 + [b'  \n', b'\r\r\n'])
        self.damaged = r.random() < 0.3
        self.old_time = start.year <= 2020 and r.random() < 0.7    # builds of 2018 to 2020
        self.sessions = []
        # the log of years before: a few sessions a day, now and then
        history = r.choice([0, 20, 200, 2000]) if not self.hub else 60000
        t = self.begin - datetime.timedelta(days=r.randint(30, 900))
        span = (self.begin - t).total_seconds()
        for _ in range(history):
            t += datetime.timedelta(seconds=int(r.expovariate(history / span)))
            if t < self.begin - DAY:
                self.sessions.append(self.session(t, old=r.random() < 0.3))
        t = self.begin + datetime.timedelta(seconds=r.uniform(0, 86400.0 / per_day))
        while t < end:
            self.sessions.append(self.session(t.replace(microsecond=0)))
            gap = r.expovariate(per_day / 86400.0)
            if r.random() < 0.04:
                gap = 0                    # two sessions that began in the same second
            t += datetime.timedelta(seconds=gap)
        # Lines are appended as sessions end; sessions that end together may land either way.
        self.sessions.sort(key=lambda s: (s['end'], s['t']))
        for i in range(len(self.sessions) - 1):
            a, b = self.sessions[i], self.sessions[i + 1]
            if (b['end'] - a['end']).total_seconds() < 2 and r.random() < 0.5:
                self.sessions[i], self.sessions[i + 1] = b, a
        # A clock that lost its date for a while (its battery, say): lines dated 01/01/80 among the
        # others, a few or, now and then on a hub, more than the 64 KB that end the search.
        if self.sessions and r.random() < 0.2:
            first = r.randrange(len(self.sessions))
            count = r.choice([2, 5, 30, 300, 1500] if self.hub else [2, 5, 30])
            for s in self.sessions[first:first + count]:
                if s['text'][2:3] == '/' and s['text'][5:6] == '/':
                    s['text'] = '01/01/80' + s['text'][8:]

    def session(self, t, old=False):
        r = self.r
        net = self.chosen if r.random() < 0.8 else r.choice(self.others)
        node = r.choices(self.pool, self.weights)[0]
        pick = r.random()
        if pick < 0.05:
            node = 0                                  # failed before the other side said who it was
        elif pick < 0.09:
            node = r.choice([32765, 32766, 32767])    # FTN, news and mail sessions
        elif pick < 0.1:
            node = r.choice([32764, 32768, 65535])
        elif pick < 0.11:
            node = -1                                 # never learnt; often without a network's name
            if r.random() < 0.7:
                net = ''
        minutes = r.choice([0.0, 0.1, 0.2, round(r.uniform(0, 3), 1), round(r.uniform(0, 30), 1),
                            round(r.uniform(60, 200), 1)])
        sent = r.choice([0, r.randint(0, 50), r.randint(0, 900), r.randint(0, 9999)])
        recd = r.choice([0, r.randint(0, 99), r.randint(0, 2000), r.randint(0, 99999)])
        if node == 0 or r.random() < 0.05:
            sent = recd = 0
        s = {'t': t, 'end': t + datetime.timedelta(seconds=int(minutes * 60))}
        shown = t
        if r.random() < 0.01:
            # a clock set wrong for one session, or a line of an older log pasted in
            shown = t - datetime.timedelta(days=r.choice([3, 10, 40, 400, 9000]))
        date = shown.strftime('%m/%d/') + '%02d' % (shown.year % 100)
        time = t.strftime('%H:%M%S' if (self.old_time or old) else '%H:%M:%S')
        way = r.choice(['To', 'Fr'])
        items = ', S:%4dk, R:%4dk' % (sent, recd)
        gap = ' ' * 11
        form = r.random()
        if old and r.random() < 0.3:
            items = ''                                 # very old lines: no kilobytes
        elif old and r.random() < 0.3:
            items += ', %5d cps' % r.choice([1200, 2400, 14400])
        elif form < 0.04:
            items += ',%6d cps,' % r.choice([0, 1200, 33600])      # a rate with a comma after it
            gap = ' '
        elif form < 0.06:
            items = ', , R:%4dk,%6d cps,' % (recd, r.choice([0, 2400]))   # an empty field between commas
            gap = ' '
        line = '%s %s %s %5d%s%s%4.1f min  %s' % (date, time, way, node, items, gap, minutes, net)
        if r.random() < 0.03:
            line = line.replace(' min  ', '\tmin\t', 1).replace(', S:', ',\tS:', 1)   # tabs between the fields
        if r.random() < 0.05:
            line += r.choice([' ', '   ', '\t', ' \t '])                  # blanks and tabs after the name
        if self.damaged and r.random() < 0.03:
            line = r.choice([
                line[:r.randint(0, len(line) - 1)],     # a line a crash cut short
                line.replace('k,', ',', 1), line.replace(' min', ' mins'), line.replace('/', '-', 1),
                '13' + line[2:], line[:9] + '25' + line[11:], '\x00\xff binary \x1b[0m', '', '   ',
                'x' * 3000, line.replace(' To ', ' At ').replace(' Fr ', ' At '),
                line.replace('S:', 'S: 99999999999'), line + ', S:   1k'])
        s['text'] = line
        return s

    def net_log(self, when, rotated):
        """net.log as it stands at `when`: every session that ended by then, after the rotation."""
        r = self.r
        lines = [s['text'] for s in self.sessions if rotated <= s['end'] <= when]
        data = crlf(lines, True, self.eol) if lines else b''
        later = [s for s in self.sessions if when < s['end'] < when + datetime.timedelta(seconds=90)]
        if later and r.random() < 0.5:
            text = later[0]['text'] + self.eol.decode()
            data += text[:r.randint(1, len(text) - 1)].encode('latin-1')    # a line being written
        elif data and r.random() < 0.05:
            # a copy made by DOS: a ^Z after the last line end, or in its place
            data = data + b'\x1a' if r.random() < 0.5 else data[:-1] + b'\x1a'
        return data

    def output_dirs(self, choices):
        """Some of the /P directories (directory made, its text on the command line), at least one."""
        self.out_dirs = []
        for name, text in choices:
            if self.r.random() < 0.4:
                if name:
                    self.dirs.append(name)
                self.out_dirs.append(text)
        if not self.out_dirs:
            self.dirs.append('OUT')
            self.out_dirs.append('OUT\\')

    def runs(self):
        r = self.r
        self.dirs = []
        self.output_dirs([('OUT', 'OUT'), ('out', 'out\\'), ('stats', 'STATS/'), (None, 'NETLOG\\')])
        runs = []
        rotated = datetime.datetime(1900, 1, 1)
        for d in range(self.days + 1):
            day = (self.start + d * DAY).date()
            if d > 0 and r.random() < 0.08:
                continue                           # the system was down that day
            times = sorted(r.sample(range(1, 24 * 60 - 2), r.choice([1, 1, 2, 3])))
            for minutes in times:
                when = datetime.datetime(day.year, day.month, day.day, minutes // 60, minutes % 60,
                                         r.randint(0, 59))
                if r.random() < 0.03:
                    rotated = when                 # the sysop started a new net.log
                files = {self.net_log_path: self.net_log(when, rotated)}
                if r.random() < 0.02:
                    files[self.net_log_path] = None
                if self.newer_netdat:
                    for n in (0, 1, 2):
                        path = self.gfiles_disk + '/netdat%d.log' % n
                        files[path] = newer_netdat(r, day - n * DAY, self.chosen) if r.random() < 0.9 else None
                config = next((k for k in self.setup if k.lower() == 'config.json'), None)
                if config and r.random() < 0.015:
                    files[config] = self.setup[config][:-3]        # damaged for one run
                elif config and runs and config in runs[-1]['files']:
                    files[config] = self.setup[config]
                runs.append({'when': when.timetuple()[:6], 'args': self.command(when),
                             'files': files, 'lower_names': r.random() < 0.1})
        return runs


class Wwiv5Netdat(Wwiv5):
    """A WWIV 5.0 to 5.5 system that still runs the DOS network programs: WWIV 5's configuration,
    no net.log, and the NETDAT logs of the 4.x layout in gfiles, rotated each day as on 4.x."""

    def layout(self):
        Wwiv5.layout(self)
        r = self.r
        self.text_dir = self.gfiles_disk
        self.data_dir = None
        case = r.choice(['upper'] * 3 + ['lower', 'mixed'])
        self.log_names = {n: {'upper': 'NETDAT%d.LOG' % n, 'lower': 'netdat%d.log' % n,
                              'mixed': 'NetDat%d.Log' % n}[case] for n in (0, 1, 2)}
        self.decoy = False

    # the logs and connections of a 4.x system
    timeline = Gen.timeline
    connection = Gen.connection

    def runs(self):
        r = self.r
        self.dirs = [self.gfiles_disk]
        self.output_dirs([('OUT', 'OUT'), ('out', 'out\\'), (None, 'NETLOG\\')])
        runs = []
        for d in range(self.days + 1):
            day = (self.rotation + d * DAY).date() + (DAY if self.rotation.hour >= 20 else 0 * DAY)
            if d > 0 and r.random() < 0.08:
                continue                           # the system was down that day
            for minutes in sorted(r.sample(range(1, 24 * 60 - 2), r.choice([1, 1, 2, 3]))):
                when = datetime.datetime(day.year, day.month, day.day, minutes // 60, minutes % 60,
                                         r.randint(0, 59))
                seg = self.segment_of(when)
                files = {}
                for n in (0, 1, 2):
                    s = seg - n
                    text = None if s < self.first_segment else self.log_text(s, when if n == 0 else None)
                    if text is not None and r.random() < 0.05:
                        text = newer_netdat(r, day - n * DAY, self.chosen)   # the newer programs' log
                    files[self.join(self.gfiles_disk, self.log_names[n])] = text
                # net.log, once it is there, is the log (an upgrade's first day, say)
                files[self.net_log_path] = b'' if r.random() < 0.05 else None
                runs.append({'when': when.timetuple()[:6], 'args': self.command(when),
                             'files': files, 'lower_names': r.random() < 0.1})
        return runs


def make(seed):
    if seed >= WWIV5_SEEDS:
        g = Wwiv5Netdat(seed) if seed % 5 == 2 else Wwiv5(seed)
    else:
        g = Gen(seed)
    g.layout()
    g.nodes()
    g.timeline()
    History(g).make()
    runs = g.runs()
    return {'seed': seed, 'setup': g.setup, 'dirs': g.dirs, 'env': g.env, 'runs': runs,
            'netlog': g.netlog}


if __name__ == '__main__':
    import sys
    sc = make(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
    for k, v in sc['setup'].items():
        print('==', k)
        print(v.decode('latin-1'))
    for run in sc['runs']:
        print(run['when'], run['args'], {k: (len(v) if v else v) for k, v in run['files'].items()})

"""Random but realistic multi-day BBS scenarios for the differential test.

A scenario is a BBS main directory (CHAIN.TXT, CALLOUT.NET, NETLOG\\NETLOG.CFG,
the text and data directories) and a list of runs.  Before each run the three
network logs stand as the BBS would have left them at that moment: today's
NETDAT0.LOG holds the connections since the last rotation, and at each rotation
NETDAT0 becomes NETDAT1 and NETDAT1 becomes NETDAT2.  The rotation time may lie
off midnight, so one log can span two dates, months or years.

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


def make(seed):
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

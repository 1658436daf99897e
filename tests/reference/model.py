"""Reference model of one Quillmere run, written for the differential test.

Given a BBS main directory as it stands before a run, the system date and the
command line, `run()` tells what the run must leave behind: the bytes of every
file it creates or replaces (NLMONTH.yy, NLYEAR.yy, DAYSTAT.DOC and the /N, /L
and /Y reports), the exit status and the console text.  The model reads the
directory but never writes to it; files the run writes are kept in an overlay
so that later steps of the same run read them back.

Everything is done in plain integers, Fractions and emulated binary32 values so
that the figures come out digit for digit as the program must write them.
"""

import collections
import datetime
import json
import math
import os
import re
import struct
from fractions import Fraction

# What the runs went through, for the coverage summary of the driver.
EVENTS = collections.Counter()


def note(what):
    EVENTS[what] += 1

# ---------------------------------------------------------------------------
# Numbers


def f32(x):
    """The binary32 value nearest to x (ties to even), as a Python float."""
    return struct.unpack('<f', struct.pack('<f', x))[0]


F32_TENTH = f32(0.1)          # 0.100000001490116119384765625
INF = float('inf')
EPOCH = datetime.date(1970, 1, 1).toordinal()


def wrap16(v):
    return (v + 0x8000) % 0x10000 - 0x8000


def wrap32(v):
    return (v + 0x80000000) % 0x100000000 - 0x80000000


def saturate16(v):
    """A stored count stays at the ends of 16 bits instead of wrapping round."""
    return max(-32768, min(32767, v))


def fits16(v):
    return v is not None and -32768 <= v <= 32767


def fits32(v):
    return v is not None and -2147483648 <= v <= 2147483647


def round_even(x):
    """Nearest integer, a half to the even one; None when x is not finite."""
    if x != x or x in (INF, -INF):
        return None
    return round(x)


DIGITS = '0123456789'
BLANKS = ' \t\r\n'


def text_to_number(t):
    """Reads a text as a number: blanks are ignored anywhere, reading stops at
    the first character that cannot continue the number."""
    s = t.lstrip(BLANKS)
    if s[:1] == '&':
        if s[1:2] in ('H', 'h'):
            base, body, allowed = 16, s[2:], '0123456789abcdefABCDEF'
        elif s[1:2] in ('O', 'o'):
            base, body, allowed = 8, s[2:], '01234567'
        elif s[1:2] in DIGITS and s[1:2] != '':
            base, body, allowed = 8, s[1:], '01234567'
        else:
            return 0.0
        v = 0
        for c in body:
            if c not in allowed:
                break
            v = v * base + int(c, base)
        return float(v)
    s = ''.join(c for c in t if c not in BLANKS)
    i = 0
    sign = ''
    if s[:1] in ('+', '-') and s[:1] != '':
        sign = s[0]
        i = 1
    mant = ''
    point = False
    while i < len(s):
        c = s[i]
        if c in DIGITS:
            mant += c
        elif c == '.' and not point:
            point = True
            mant += c
        else:
            break
        i += 1
    if not any(c in DIGITS for c in mant):
        return 0.0
    exp = ''
    if i < len(s) and s[i] in 'EeDd':
        j = i + 1
        esign = ''
        if j < len(s) and s[j] in '+-':
            esign = s[j]
            j += 1
        ed = ''
        while j < len(s) and s[j] in DIGITS:
            ed += s[j]
            j += 1
        if ed:
            exp = 'e' + esign + ed
    try:
        return float(sign + mant + exp)
    except OverflowError:
        return -INF if sign == '-' else INF


def int_text(n):
    """Text of an integer with its sign place."""
    return ('-' if n < 0 else ' ') + str(abs(n))


def int_decimal(n):
    return str(n)


def single_text(x):
    """Text of a single real: the exact value to 16 significant digits half up,
    then to 7 half up, in fixed form or exponent form."""
    x = f32(x)
    if x != x or x in (INF, -INF) or x == 0:
        return ' 0'
    sign = '-' if x < 0 else ' '
    fr = Fraction(abs(x))
    e10 = len(str(fr.numerator)) - len(str(fr.denominator))
    while fr >= Fraction(10) ** (e10 + 1):
        e10 += 1
    while fr < Fraction(10) ** e10:
        e10 -= 1
    q = fr / Fraction(10) ** (e10 - 15)
    n16 = int(q + Fraction(1, 2))          # half up (q is positive)
    if n16 == 10 ** 16:
        n16 = 10 ** 15
        e10 += 1
    ds = str(n16)
    n7 = int(ds[:7])
    if ds[7] >= '5':
        n7 += 1
    if n7 == 10 ** 7:
        n7 = 10 ** 6
        e10 += 1
    digits = str(n7)
    e = e10 - 6
    while digits.endswith('0'):
        digits = digits[:-1]
        e += 1
    n = len(digits)
    if abs(e) <= 7 and n + e <= 7:
        if e >= 0:
            body = digits + '0' * e
        elif n + e >= 1:
            body = digits[:n + e] + '.' + digits[n + e:]
        else:
            body = '.' + '0' * (-(n + e)) + digits
    else:
        x10 = e + n - 1
        body = digits[0] + ('.' + digits[1:] if n > 1 else '')
        body += 'E' + ('+' if x10 >= 0 else '-') + '%02d' % abs(x10)
    return sign + body


def single_decimal(x):
    t = single_text(x)
    return t[1:] if t[0] == ' ' else t


def digits_only(t):
    return ''.join(c for c in t if c in '.0123456789')


def decimal_digits_only(t):
    p = t.find('.')
    if p < 0:
        return ''.join(c for c in t if c in DIGITS)
    return t[:p + 1] + ''.join(c for c in t[p + 1:] if c in DIGITS)


def round_text_to_tenths(t):
    if 'E' in t:                      # exponent form stays as it is
        return t
    p = t.find('.') + 1
    if p == 0 or len(t) - p < 2:
        return t
    d1 = text_to_number(t[p])
    d2 = text_to_number(t[p + 1])
    if d2 <= 4:
        return t[:p + 1]
    if d1 + 1 == 10:
        if p > 1:
            whole = round_even(text_to_number(t[:p - 1]) + 1)
            return int_decimal(whole)
        return '1'
    return single_decimal(f32(text_to_number(t[:p + 1]) + F32_TENTH))


def round_tenths(x):
    return f32(text_to_number(round_text_to_tenths(single_decimal(x))))


def format_megabytes(kb):
    mb = f32(kb / 1000.0)
    t = round_text_to_tenths(single_decimal(mb))
    if 'E' in t or '-' in t or len(t) > 7:
        note('megabytes of an exponent form, a sign or beyond 7 columns')
    if '.' not in t:
        t += '.0'
    return ' ' * (7 - len(t)) + t


def format_hours(minutes):
    h = f32(float(minutes) * 100.0 / 60.0)
    ht = single_decimal(h)
    if '.' in ht:
        whole, frac = ht.split('.', 1)
        sign = '-' if whole.startswith('-') else ''     # (a damaged, negative time)
        whole = whole[len(sign):].rjust(2, '0')        # two digits at least, the sign not one
        s = decimal_digits_only(sign + whole[:-2] + '.' + whole[-2:] + frac)
    else:
        s = single_decimal(f32(h / 100.0))
    t = round_text_to_tenths(s)
    if 'E' in ht or '-' in ht or len(t) > 7 or minutes != minutes:
        note('hours of an exponent form, a sign, beyond 7 columns or not a number')
    if '.' not in t:
        t += '.0'
    return ' ' * (7 - len(t)) + t


def pad5(n):
    t = int_decimal(n)
    return ' ' * (5 - len(t)) + t


def msgs5(n, unknown):
    """A message figure: n/a in the five columns for a 0 of logs that count no messages (net.log)."""
    if unknown and n == 0:
        note('message figure n/a')
        return '  n/a'
    return pad5(n)


MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun',
          'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec']


def month_name(m):
    return MONTHS[m - 1] if 1 <= m <= 12 else ''


def ascii_upper(t):
    return ''.join(chr(ord(c) - 32) if 'a' <= c <= 'z' else c for c in t)


# ---------------------------------------------------------------------------
# The 58-byte statistics record

REC = struct.Struct('<hhhh8s8shf7i')
assert REC.size == 58
FIELDS = ('node', 'year', 'month', 'day', 'lastDate', 'lastTime', 'connects',
          'netTime', 'msgsTotal', 'kbTotal', 'cpsValue', 'kbSent', 'kbRecd',
          'msgsLocal', 'msgsNet')


class Rec:
    __slots__ = FIELDS

    def __init__(self, raw=None):
        if raw is None:
            raw = bytes(58)
        raw = raw[:58].ljust(58, b'\0')
        for name, value in zip(FIELDS, REC.unpack(raw)):
            setattr(self, name, value)

    @classmethod
    def cleared(cls):
        r = cls()
        r.lastDate = b' ' * 8
        r.lastTime = b' ' * 8
        return r

    def copy(self):
        return Rec(self.pack())

    def pack(self):
        return REC.pack(*(getattr(self, n) for n in FIELDS))


def text8(t):
    return t.encode('latin-1')[:8].ljust(8, b' ')


def record_count(data):
    return round(len(data) / 58.0)


def read_records(data):
    return [Rec(data[i * 58:(i + 1) * 58]) for i in range(record_count(data))]


def record_at(data, n):
    """Record n (from 1); past the end of the file it reads as zero bytes."""
    return Rec(data[(n - 1) * 58:n * 58])


class Entry:
    """A node of the log being read: its counted connections in file order."""

    def __init__(self, node):
        self.node = node
        self.conns = []


class Group:
    """One node's connections of one month of the log being read."""

    def __init__(self, node, year, month):
        self.node, self.year, self.month = node, year, month
        self.conns = []
        self.month_mark = None
        self.year_mark = None


def add_connection(t, c):
    """One connection's values added into a record, its date and time taken as the last; the
    count stops at 32767."""
    t.year, t.month, t.day = c['year'], c['month'], c['day']
    t.lastTime = text8(c['time'])
    t.lastDate = text8(c['date'])
    t.connects = saturate16(t.connects + 1)
    t.netTime = round_tenths(f32(t.netTime + c['minutes']))
    t.kbTotal = wrap32(t.kbTotal + c['recd'] + c['sent'])
    t.cpsValue = wrap32(t.cpsValue + c['cps'])
    t.kbSent = wrap32(t.kbSent + c['sent'])
    t.kbRecd = wrap32(t.kbRecd + c['recd'])
    t.msgsTotal = wrap32(t.msgsTotal + c['total'])
    t.msgsLocal = wrap32(t.msgsLocal + c['local'])
    t.msgsNet = wrap32(t.msgsNet + wrap32(c['total'] - c['local']))


class Day:
    """Yesterday's log over all nodes: the date of its last counted connection, its count in 32
    bits and its rates summed without bound."""

    def __init__(self):
        self.year = self.month = self.day = 0
        self.connects = 0
        self.netTime = 0.0
        self.kbTotal = self.kbSent = self.kbRecd = self.msgsNet = 0
        self.rates = 0

    def add(self, c):
        self.year, self.month, self.day = c['year'], c['month'], c['day']
        self.connects = wrap32(self.connects + 1)
        self.netTime = round_tenths(f32(self.netTime + c['minutes']))
        self.kbTotal = wrap32(self.kbTotal + c['recd'] + c['sent'])
        self.kbSent = wrap32(self.kbSent + c['sent'])
        self.kbRecd = wrap32(self.kbRecd + c['recd'])
        self.msgsNet = wrap32(self.msgsNet + wrap32(c['total'] - c['local']))
        self.rates += c['cps']


def mean_rate(total, count):
    """total / count in double precision, to the nearest integer, a half to the even one, kept
    within 32 bits."""
    return max(-2147483648, min(2147483647, round(total / count)))


# ---------------------------------------------------------------------------
# The diminishing-gap sort


def gap_sort(items, key):
    """Sorts the list in place as the program does: gaps count/2, halved with
    ties to even, each gap passing until no exchange, limit cut to the last
    exchange."""
    count = len(items)
    gap = round(count / 2)
    while gap > 0:
        limit = count - gap
        while True:
            last = 0
            for row in range(1, limit + 1):
                a, b = row - 1, row - 1 + gap
                if key(items[a]) > key(items[b]):
                    items[a], items[b] = items[b], items[a]
                    last = row
            if last == 0:
                break
            limit = last
        gap = round(gap / 2)


# ---------------------------------------------------------------------------
# Files: DOS path texts, looked up case-insensitively, with an overlay


class Files:
    def __init__(self, cwd, env):
        self.cwd = os.path.abspath(cwd)
        self.env = env
        self.written = {}
        self.removed = set()

    def _names(self, d):
        names = set()
        if os.path.isdir(d):
            names.update(os.listdir(d))
        for p in self.written:
            if os.path.dirname(p) == d:
                names.add(os.path.basename(p))
        return names

    def _isdir(self, p):
        return os.path.isdir(p)

    def host(self, dos):
        """Host path of a DOS path text: exact names first, else the first
        case-insensitive match in byte order, else the text's own spelling."""
        t = dos.replace('\\', '/')
        if len(t) >= 2 and t[1] == ':' and t[0].isalpha():
            root = self.env.get('QUILLMERE_DRIVE_' + t[0].upper())
            if root is None:
                raise ModelError('no mapping for drive of ' + dos)
            cur = os.path.abspath(root)
            t = t[2:]
        elif t.startswith('/'):
            cur = '/'
        else:
            cur = self.cwd
        for comp in t.split('/'):
            if comp in ('', '.'):
                continue
            names = self._names(cur)
            if comp in names:
                cur = os.path.join(cur, comp)
                continue
            low = comp.lower()
            hits = sorted((n for n in names if n.lower() == low),
                          key=lambda n: n.encode('utf-8', 'surrogateescape'))
            cur = os.path.join(cur, hits[0] if hits else comp)
        return cur

    def exists(self, dos):
        p = self.host(dos)
        return p in self.written or os.path.isfile(p)

    def dir_exists(self, dos):
        return os.path.isdir(self.host(dos))

    def read(self, dos):
        p = self.host(dos)
        if p in self.written:
            return self.written[p]
        if os.path.isfile(p):
            with open(p, 'rb') as f:
                return f.read()
        return None

    def write(self, dos, data):
        self.written[self.host(dos)] = bytes(data)

    def remove(self, dos):
        p = self.host(dos)
        self.written.pop(p, None)
        if os.path.isfile(p):
            self.removed.add(p)


def text_lines(data):
    """Lines of a text file: a line ends at LF, one CR before it dropped; a
    last line without a line end still counts."""
    if not data:
        return []
    parts = data.split(b'\n')
    if parts[-1] == b'':
        parts.pop()
    out = []
    for p in parts:
        if p.endswith(b'\r'):
            p = p[:-1]
        out.append(p.decode('latin-1'))
    return out


def join_dir(d, name):
    if d and d[-1] not in '\\/:':
        d += '\\'
    return d + name


class ModelError(Exception):
    pass


class Result:
    def __init__(self):
        self.files = {}       # host path -> bytes
        self.status = 0
        self.stderr = b''         # None: any one line, naming the trouble
        self.removed = set()      # host paths of files the run deletes


class EndRun(Exception):
    def __init__(self, status, lines=()):
        super().__init__(status)
        self.status = status
        self.lines = lines


# ---------------------------------------------------------------------------
# The bulletin line shapes

C = '\x03'
LEFT = '   '
BAR = C + '7\xb3'
TOP = LEFT + C + '7\xd5' + '\xcd' * 67 + '\xb8'
MID = LEFT + C + '7\xc6' + '\xcd' * 67 + '\xb5'
BOTTOM = LEFT + C + '7\xd4' + '\xcd' * 67 + '\xbe' + C + '0'
BLANK = LEFT + BAR + ' ' * 67 + '\xb3'
CREDIT = 'by the Quillmere authors'


def banner(indent):
    return ' ' * indent + C + '4 Quillmere 1.25 ' + CREDIT + ' ' + C + '0'


def heading(indent, words):
    return ' ' * indent + C + '4 ' + words + ' ' + C + '0'


def framed(inner):
    return LEFT + BAR + inner + BAR


def framed_heading(a, words, b):
    return framed(' ' * a + C + '4 ' + words + ' ' + C + '0' + ' ' * b)


def label(colour, words):
    return C + colour + words + ' ' + C + '0: ' + C + '1'


def node_row(node, connects):
    return (LEFT + C + '7\xb3 ' + C + '3Node ' + C + '0: ' + C + '2' + pad5(node)
            + ' ' * 28 + C + '3Connections ' + C + '0: ' + C + '1' + pad5(connects)
            + ' ' * 7 + BAR)


def row_a(kb_sent, net_time):
    return framed(' ' * 4 + label('5', 'Total MB Sent') + format_megabytes(kb_sent)
                  + ' ' * 5 + label('5', 'Total Net Time (hrs)') + format_hours(net_time)
                  + ' ' * 5)


def row_b(kb_recd, kb_total):
    return framed(' ' * 4 + label('5', 'Total MB Recd') + format_megabytes(kb_recd)
                  + ' ' * 17 + label('5', 'Total MB') + format_megabytes(kb_total)
                  + ' ' * 5)


def row_c(msgs_net, cps, unknown):
    return framed(' ' * 3 + label('5', 'Total Net Msgs') + '  ' + msgs5(msgs_net, unknown)
                  + ' ' * 14 + label('5', 'Avg Net CPS') + '  ' + pad5(cps) + ' ' * 5)


def connects_early(n):
    return framed(' ' * 23 + label('3', 'Total Connects') + pad5(n) + ' ' * 22)


def connects_late(n):
    return framed(' ' * 22 + label('3', 'Total Connects') + pad5(n) + ' ' * 23)


def report_rows(sent_label, r, rate_gap, unknown):
    """The three figure rows of a node, local-node or month section."""
    return [
        framed(' ' * 10 + label('5', sent_label) + format_megabytes(r.kbSent)
               + ' ' * 11 + label('5', 'Net Time (hrs)') + format_hours(r.netTime) + ' ' * 5),
        framed(' ' * 10 + label('5', 'MB Recd') + format_megabytes(r.kbRecd)
               + ' ' * 17 + label('5', 'Total MB') + format_megabytes(r.kbTotal) + ' ' * 5),
    ] + ([framed(' ' * 9 + label('5', 'Net Msgs') + msgs5(r.msgsNet, unknown)
                 + ' ' * 20 + label('5', 'Avg CPS') + pad5(r.cpsValue) + ' ' * 7)]
         if rate_gap == 'plain' else
         [framed(' ' * 9 + label('5', 'Net Msgs') + '  ' + msgs5(r.msgsNet, unknown)
                 + ' ' * 18 + label('5', 'Avg CPS') + '  ' + pad5(r.cpsValue) + ' ' * 5)])


def summary_lines(heading_row, totals):
    return [MID, BLANK, heading_row, BLANK,
            row_a(totals.kbSent, totals.netTime),
            row_b(totals.kbRecd, totals.kbTotal),
            BLANK, connects_late(totals.connects), BLANK, BOTTOM]


def bulletin_bytes(lines):
    return b''.join(l.encode('latin-1') + b'\r\n' for l in lines)


class Totals:
    """connects (32-bit: a hub's year has more than 32767), netTime (single, one
    decimal) and three 32-bit kilobyte sums, as the bulletins keep them."""

    def __init__(self):
        self.connects = 0
        self.netTime = 0.0
        self.kbTotal = 0
        self.kbSent = 0
        self.kbRecd = 0

    def add(self, r):
        self.connects = wrap32(self.connects + r.connects)
        self.netTime = round_tenths(f32(self.netTime + r.netTime))
        self.kbTotal = wrap32(self.kbTotal + r.kbTotal)
        self.kbSent = wrap32(self.kbSent + r.kbSent)
        self.kbRecd = wrap32(self.kbRecd + r.kbRecd)


class Section:
    """A report's sums over several records of one node or one month: 32-bit counts and
    kilobytes, and the rate as the mean of the records' rates weighted by their counts (records
    of no connections, or a negative count, weigh nothing)."""

    def __init__(self, node=0):
        self.node = node
        self.connects = 0
        self.netTime = 0.0
        self.kbTotal = self.kbSent = self.kbRecd = self.msgsNet = 0
        self.weighted = 0.0
        self.weight = 0

    def add(self, r):
        self.connects = wrap32(self.connects + r.connects)
        self.netTime = round_tenths(f32(self.netTime + r.netTime))
        self.kbTotal = wrap32(self.kbTotal + r.kbTotal)
        if r.connects > 0:
            self.weighted += float(r.cpsValue) * r.connects
            self.weight += r.connects
        self.kbSent = wrap32(self.kbSent + r.kbSent)
        self.kbRecd = wrap32(self.kbRecd + r.kbRecd)
        self.msgsNet = wrap32(self.msgsNet + r.msgsNet)

    @property
    def cpsValue(self):
        return mean_rate(self.weighted, float(self.weight)) if self.weight > 0 else 0


# ---------------------------------------------------------------------------
# One run


class Run:
    def __init__(self, cwd, today, args, env):
        self.fs = Files(cwd, env)
        self.year, self.month, self.day = today
        self.today_text = '%02d-%02d-%04d' % (self.month, self.day, self.year)
        self.args = args
        self.daily = Day()
        self.months_found = {}     # each monthly file's bytes as the run first read it
        self.listed = []

    # -- command line ---------------------------------------------------
    KEEP_P = set('ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.\\:!#$%&\'()-@^_`{}~/')

    def switch_p(self, pos):
        out = ''
        for c in self.tail[pos + 2:]:
            if c == ' ':
                break
            if c in self.KEEP_P:
                out += c
        if not out.endswith('\\') and not out.endswith('/'):
            out += '\\'
        return out

    def switch_d(self, pos):
        out = ''
        for c in self.tail[pos + 2:]:
            if c == ' ':
                break
            if c in DIGITS:
                out += c
        return out

    def number16(self, text, what):
        v = round_even(text_to_number(text))
        if not fits16(v):
            raise EndRun(2)
        return v

    # -- the run --------------------------------------------------------
    def execute(self):
        res = Result()
        try:
            self.sequence()
        except EndRun as end:
            note('run ended with status %d: %s' % (end.status, (end.lines or ['?'])[0][:30]))
            res.status = end.status
            res.stderr = b''.join(l.encode('latin-1') + b'\r\n' for l in end.lines)
            if end.status == 2:
                res.stderr = None         # one line of the program's own wording
        res.files = dict(self.fs.written)
        res.removed = set(self.fs.removed)
        return res

    def sequence(self):
        self.tail = ascii_upper(' '.join(self.args).lstrip(' '))
        if 'CONFIG' in self.tail:
            raise ModelError('set-up dialogue is not modelled')
        self.output_dir = ''
        pos = self.tail.find('/P')
        if pos >= 0:
            self.output_dir = self.switch_p(pos)
        if self.output_dir:
            if not self.fs.dir_exists(self.output_dir):
                raise EndRun(1, ['The path you specified at the command line  ' + self.output_dir,
                                 'cannot be located??', ''])
            self.fs.remove(self.output_dir + 'TST.TST')     # made, found and deleted again
        cfg = self.fs.read('NETLOG\\NETLOG.CFG')
        lines = text_lines(cfg) if cfg is not None else []
        if len(lines) < 3:
            raise ModelError('set-up dialogue is not modelled')
        self.area = lines[0].rstrip(' ')
        self.low = self.number16(lines[1].rstrip(' '), 'low')
        self.high = self.number16(lines[2].rstrip(' '), 'high')
        self.network = None
        self.net_log_run = False
        self.unknown = False          # the logs count no messages: a figure of 0 is n/a
        wwiv5 = self.wwiv5_config()
        if wwiv5 is not None:
            self.read_wwiv5(wwiv5)
        else:
            chain = self.fs.read('CHAIN.TXT')
            if chain is None:
                raise EndRun(1, ['The CHAIN.TXT file cannot be located??', ''])
            lines = text_lines(chain)
            if len(lines) < 18:
                raise EndRun(2)
            self.text_dir = lines[16].rstrip(' ')
            self.data_dir = lines[17].rstrip(' ')
        for d in (self.text_dir,) if wwiv5 is not None else (self.text_dir, self.data_dir):
            if d and not self.fs.dir_exists(d):
                note('a directory of the configuration is not there')
                raise EndRun(2)
        if wwiv5 is not None:
            # net.log, where it is, is the log; it counts no messages
            self.net_log_run = self.fs.exists(join_dir(self.text_dir, 'net.log'))
            self.unknown = self.net_log_run
            note('WWIV 5 run on ' + ('net.log' if self.net_log_run else 'no net.log'))
        self.ingest()
        self.daily_bulletin()
        self.dispatch()

    # -- callout list and logs -----------------------------------------
    def ingest(self):
        callout = []
        data = self.fs.read(join_dir(self.data_dir, 'CALLOUT.NET'))
        for line in text_lines(data or b''):
            if line[:1] != '@':
                continue
            v = text_to_number(line[1:6])
            if v > 0:
                r = round_even(v)
                if fits16(r):
                    callout.append(r)
        self.listed = list(callout)
        days = None
        if self.net_log_run:
            days = self.net_log_days(self.fs.read(join_dir(self.text_dir, 'net.log')))
        for log in (2, 1, 0):
            table = [Entry(n) for n in callout]
            if self.net_log_run:
                appended = []
                for c in days.get(log, []):
                    self.count(c, table, log, appended)
            else:
                data = self.fs.read(join_dir(self.text_dir, 'NETDAT%d.LOG' % log))
                if data is not None and self.network is not None and not self.old_layout(data):
                    note('WWIV 5 NETDAT log of another layout than 4.x')
                    data = None
                elif data is not None and self.network is not None:
                    note('WWIV 5 NETDAT log of the 4.x layout')
                if data is None:
                    if log == 0:
                        self.listed = list(callout)
                    continue
                appended = self.parse(text_lines(data), table, log)
            if log == 0:
                self.listed = list(callout) + appended
            self.fold_log(table)

    OLD_LAYOUT = re.compile(r'=[0-9]{2}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}')

    def old_layout(self, data):
        """A NETDAT log that a WWIV 5 system's DOS network programs wrote: one of its lines opens
        with "=", the date and the time in the columns of the 4.x connection line."""
        return any(self.OLD_LAYOUT.match(line) for line in text_lines(data))

    def log_year(self, yy):
        if len(yy) == 2 and yy[0] in DIGITS and yy[1] in DIGITS:
            d = int(yy)
            below = self.year - ((self.year - d) % 100)
            if below // 100 != self.year // 100 or self.year - below > 50:
                note('log year in another century than the system year')
            return below if self.year - below <= 50 else below + 100
        note('log year not two digits')
        return round_even(text_to_number('19' + yy))

    def connection(self, line):
        """The fields of a connection line, or None when it is no connection."""
        month = round_even(text_to_number(line[1:3]))
        day = round_even(text_to_number(line[4:6]))
        year = self.log_year(line[7:9])
        node = round_even(text_to_number(digits_only(line[22:29])))
        if not (fits16(month) and fits16(day) and fits16(year) and fits16(node)):
            return None
        return dict(node=node, year=year, month=month, day=day,
                    date=line[1:9], time=line[10:18],
                    sent=self.value32(digits_only(line[36:40])),
                    recd=self.value32(digits_only(line[47:52])))

    @staticmethod
    def value32(text):
        v = round_even(text_to_number(text))
        return v if fits32(v) else 0

    def parse(self, lines, table, log):
        appended = []
        i = 0
        count = len(lines)
        while i < count:
            line = lines[i]
            i += 1
            if line[:1] != '=':
                continue
            c = self.connection(line)
            if c is None:
                note('connection line out of 16-bit range')
                continue
            if not (c['recd'] > 0 or c['sent'] > 0):
                note('connection without kilobytes')
                continue
            note('connection counted')
            cps = 0
            minutes = 0.0
            total = 0
            local = 0
            for step in range(100):
                if i >= count:
                    note('look-ahead ran to the end of the log')
                    break
                if step == 99:
                    note('look-ahead of 100 lines')
                l = lines[i]
                i += 1
                if l[:1] == '=':
                    note('look-ahead swallowed a connection line')
                if ascii_upper(l[1:4]) == 'CPS':
                    cps = self.value32(l[10:16])
                if ascii_upper(l[1:5]) == 'TIME':
                    minutes = f32(text_to_number(digits_only(l[16:26])))
                if l[:1] == '!' and ascii_upper(l[3:8]) == 'TOTAL':
                    total = self.value32(digits_only(l[10:17]))
                elif l[:1] == '!' and ascii_upper(l[3:8]) == 'LOCAL':
                    local = self.value32(digits_only(l[10:17]))
                    note('look-ahead ended by LOCAL')
                    break
                if l.rstrip(' ') < ' ':
                    note('look-ahead ended by a blank line' if l.strip(' ') == ''
                         else 'look-ahead ended by a control character')
                    break
            c.update(cps=cps, minutes=minutes, total=total, local=local)
            self.count(c, table, log, appended)
        return appended

    def count(self, c, table, log, appended):
        """One counted connection into its node's entry (appended when new) and, for
        yesterday's log, into the day's totals."""
        k = None
        for idx, e in enumerate(table):
            if e.node == c['node']:
                k = idx
                break
        if k is None:
            table.append(Entry(c['node']))
            appended.append(c['node'])
            k = len(table) - 1
        table[k].conns.append(c)
        if log == 1:
            self.daily.add(c)

    # -- WWIV 5: its configuration and net.log ---------------------------
    def wwiv5_config(self):
        """config.json, or a config.dat that begins with WWIV and a NUL; None for another BBS."""
        if self.fs.exists('config.json'):
            return 'config.json'
        data = self.config_file('config.dat')
        if data is not None and data[:5] == b'WWIV\x00':
            return 'config.dat'
        return None

    LONGEST_CONFIG = 16 << 20

    def config_file(self, name):
        """A file of WWIV 5's configuration; one longer than 16 MB is refused unread."""
        data = self.fs.read(name)
        if data is not None and len(data) > self.LONGEST_CONFIG:
            raise EndRun(2)
        return data

    @staticmethod
    def json_of(data):
        try:
            return json.loads(data.decode('utf-8-sig', 'surrogateescape'))
        except ValueError:
            raise EndRun(2)

    @staticmethod
    def text_of(value):
        """A directory or name text of a JSON file; EndRun(2) when it is none."""
        if not isinstance(value, str) or value == '':
            raise EndRun(2)
        return value.encode('utf-8', 'surrogateescape').decode('latin-1')

    @staticmethod
    def nul_text(data, at, size):
        return data[at:at + size].split(b'\x00')[0].decode('latin-1')

    def read_wwiv5(self, name):
        data = self.config_file(name)
        if name.endswith('.json'):
            root = self.json_of(data)
            config = root.get('config') if isinstance(root, dict) else None
            if not isinstance(config, dict):
                raise EndRun(2)
            gfiles, datadir = self.text_of(config.get('gfilesdir')), self.text_of(config.get('datadir'))
        else:
            if len(data) < 285:
                raise EndRun(2)
            gfiles, datadir = self.nul_text(data, 123, 81), self.nul_text(data, 204, 81)
            if not gfiles or not datadir:
                raise EndRun(2)
        networks = []
        data = self.config_file(join_dir(datadir, 'networks.json'))
        if data is not None:
            root = self.json_of(data)
            items = root.get('networks') if isinstance(root, dict) else None
            if not isinstance(items, list):
                raise EndRun(2)
            for item in items:
                if not isinstance(item, dict):
                    raise EndRun(2)
                kind = item.get('type')
                if isinstance(kind, bool) or not isinstance(kind, (str, int, float)):
                    raise EndRun(2)
                if isinstance(kind, str):
                    kind = self.text_of(kind)
                elif kind != int(kind) or not 0 <= kind <= 255:
                    raise EndRun(2)
                else:
                    kind = 'wwivnet' if kind == 0 else 'type %d' % kind
                networks.append((kind, self.text_of(item.get('name')), self.text_of(item.get('dir'))))
        else:
            data = self.config_file(join_dir(datadir, 'networks.dat'))
            if data is None or len(data) % 100:
                raise EndRun(2)
            for at in range(0, len(data), 100):
                rec = data[at:at + 100]
                networks.append(('wwivnet' if rec[0] == 0 else 'type %d' % rec[0],
                                 self.nul_text(rec, 1, 16), self.nul_text(rec, 17, 69)))
        wanted = self.fs.env.get('QUILLMERE_NETWORK', '')
        chosen = [n for n in networks
                  if (ascii_upper(n[1]) == ascii_upper(wanted) if wanted else ascii_upper(n[0]) == 'WWIVNET')]
        if not chosen or not chosen[0][1] or not chosen[0][2]:
            note('WWIV 5 network not there, without a name or without a directory')
            raise EndRun(2)
        note('WWIV 5 run on ' + ('config.json' if name.endswith('.json') else 'config.dat'))
        self.text_dir, self.data_dir, self.network = gfiles, chosen[0][2], chosen[0][1]

    # Blanks and tabs part the fields; commas with nothing between them part nothing; a rate may
    # have a comma after it; the node may be negative.
    SESSION = re.compile(
        r'([0-9]{2})/([0-9]{2})/([0-9]{2})[ \t]+([0-9]{2}):([0-9]{2}):?([0-9]{2})[ \t]+(?:To|Fr)[ \t]*(-?[0-9]+)'
        r'(?![0-9])((?:[ \t,]*(?:[SR]:[ \t]*[0-9]+k|[0-9]+[ \t]*cps(?=[ \t,]|$)))*)[ \t,]*([0-9]+(?:\.[0-9]*)?)'
        r'[ \t]*min[ \t]+(.*[^ \t])[ \t]*$')
    ITEM = re.compile(r'([SR]):[ \t]*([0-9]+)k|([0-9]+)[ \t]*cps')

    def session(self, line):
        """The fields of a session line of net.log, or None when it is none."""
        m = self.SESSION.fullmatch(line)
        if m is None:
            return None
        mo, dd, yy, hh, mi, ss, node, items, minutes, network = m.groups()
        if not (1 <= int(mo) <= 12 and 1 <= int(dd) <= 31 and int(hh) <= 23 and int(mi) <= 59
                and int(ss) <= 59) or len(node.lstrip('-')) > 18:
            return None
        kb = {}
        rates = 0
        for side, value, rate in self.ITEM.findall(items):
            if rate:
                rates += 1
            elif side in kb or len(value) > 18 or int(value) > 2147483647:
                return None
            else:
                kb[side] = int(value)
        if rates > 1:
            return None
        year = self.log_year(yy)
        sent, recd = kb.get('S', 0), kb.get('R', 0)
        try:
            length = f32(text_to_number(minutes))
        except OverflowError:
            length = INF                  # beyond the largest single real
        cps = 0
        if length >= 0.1:
            cps = math.floor((sent + recd) * 1024.0 / (length * 60.0) + 0.5)   # in double precision
            cps = cps if fits32(cps) else 0
        start = (datetime.date(year, int(mo), 1).toordinal() + int(dd) - 1 - EPOCH) * 86400 \
            + int(hh) * 3600 + int(mi) * 60 + int(ss)
        return dict(node=int(node), year=year, month=int(mo), day=int(dd), date=line[:8],
                    time='%s:%s:%s' % (hh, mi, ss), sent=sent, recd=recd, cps=cps, minutes=length,
                    total=0, local=0, network=network,
                    ended=start + math.floor(min(length * 60.0, 1e9)))   # no session lasts longer

    def net_log_days(self, data):
        """The chosen network's counted sessions of the day before yesterday (log 2) and of
        yesterday (log 1), in the order of their start times."""
        today = datetime.date(self.year, self.month, self.day)
        wanted = {today - datetime.timedelta(days=2): 2, today - datetime.timedelta(days=1): 1}
        stop = (today.toordinal() - 2 - EPOCH) * 86400 - 3600
        lines = data.split(b'\n')
        if data.endswith(b'\x1a'):
            note('net.log ending with a ^Z')    # copied by DOS: its last line is whole
        else:
            lines.pop()                          # the last line has no line end yet
        days = {2: [], 1: []}
        older = 0              # bytes of the network's lines met since the last that was not older
        for raw in reversed(lines):
            if len(raw) > 1024:
                continue           # far too long for a session line
            text = raw.decode('latin-1').rstrip(' \t\r\x1a')
            if text != raw.decode('latin-1').rstrip('\r'):
                note('net.log line ending with blanks, tabs, CRs or a ^Z')
            c = self.session(text)
            if c is None:
                continue
            if ascii_upper(c['network']) != ascii_upper(self.network):
                note('net.log session of another network')
                continue
            if c['ended'] < stop:
                older += len(raw) + 1
                if older >= 65536:
                    note('net.log read back through a stretch of older lines')
                    break
                note('net.log line older than the days, passed')
                continue
            if older:
                note('net.log older lines before a line of the days')
            older = 0
            if not 1 <= c['node'] <= 32764:
                note('net.log session of node %s' % ('0' if c['node'] == 0 else 'below 0' if c['node'] < 0
                                                     else 'beyond 32764'))
                continue
            if not (c['sent'] > 0 or c['recd'] > 0):
                continue
            when = datetime.date(c['year'], c['month'], 1) + datetime.timedelta(days=c['day'] - 1)
            if (c['year'], c['month'], c['day']) != (when.year, when.month, when.day):
                continue           # a day past its month's end names no day of the calendar
            if when in wanted:
                days[wanted[when]].append(c)
        for log in days:
            days[log].reverse()
            days[log].sort(key=lambda c: c['time'])
        return days

    # -- statistics files ----------------------------------------------
    @staticmethod
    def add_into(rec, e):
        """The element's totals added into a stored record, field by field; e.cpsValue is the
        sum of its connections' rates. The count stops at 32767; the rate is the mean over all
        the record's connections (the stored rate weighing the stored count), or, in a record of
        no connections, the element's average rounded down."""
        rec.node, rec.year, rec.month, rec.day = e.node, e.year, e.month, e.day
        rec.lastTime, rec.lastDate = e.lastTime, e.lastDate
        stored = rec.connects
        rec.connects = saturate16(rec.connects + e.connects)
        rec.netTime = round_tenths(f32(e.netTime + rec.netTime))
        rec.msgsTotal = wrap32(rec.msgsTotal + e.msgsTotal)
        rec.kbTotal = wrap32(rec.kbTotal + e.kbTotal)
        if stored > 0:
            note('rate taken as the mean with a stored one')
            rec.cpsValue = mean_rate(float(rec.cpsValue) * stored + e.cpsValue, float(stored) + e.connects)
        else:
            rec.cpsValue = wrap32(e.cpsValue // e.connects)
        rec.kbSent = wrap32(rec.kbSent + e.kbSent)
        rec.kbRecd = wrap32(rec.kbRecd + e.kbRecd)
        rec.msgsLocal = wrap32(rec.msgsLocal + e.msgsLocal)
        rec.msgsNet = wrap32(rec.msgsNet + e.msgsNet)

    @staticmethod
    def is_date(t):
        return all(0x30 <= t[i] <= 0x39 for i in (0, 1, 3, 4, 6, 7))

    def year_key(self, date, time):
        """The yearly order: dates (digits in columns 1-2, 4-5 and 7-8) by the year of their
        two digits, read by the log's nearest-year rule, then as texts, then the time; any
        other text before every date, and among such texts as texts."""
        if self.is_date(date):
            return (1, self.log_year(date[6:8].decode('latin-1')), date, time)
        return (0, 0, date, time)

    @staticmethod
    def month_later(c, mark):
        """The monthly test for one connection: the mark's date and a later time, or a later
        day of the month."""
        date, time = text8(c['date']), text8(c['time'])
        return (date == mark.lastDate and time > mark.lastTime) or c['day'] > mark.day

    def kept_element(self, g, kept, order):
        """What one file takes of a month group: the sums over the kept connections in file
        order, and the date and time of the one latest by the file's order (the last in file
        order among equals)."""
        e = Rec()
        latest = None
        for c in kept:
            if latest is None or order(c) >= order(latest):
                latest = c
            add_connection(e, c)
        e.node, e.year, e.month = g.node, g.year, g.month
        if latest is not None:
            e.day = latest['day']
            e.lastDate = text8(latest['date'])
            e.lastTime = text8(latest['time'])
        return e

    def fold_log(self, table):
        """One log's connections into the statistics files: each node's connections by the
        month they fall in, each file taking only those after its record's mark as it stood
        before this log."""
        groups = []
        for entry in table:
            mine = []
            for c in entry.conns:
                g = next((g for g in mine if (g.year, g.month) == (c['year'], c['month'])), None)
                if g is None:
                    g = Group(entry.node, c['year'], c['month'])
                    mine.append(g)
                g.conns.append(c)
            if len(mine) > 1:
                note('node with connections of two months in one log')
            groups.extend(mine or [Group(entry.node, 0, 0)])
        # The files the groups fall in, and their marks: the monthly file's as the run found it,
        # the yearly file's as it stands before the log is folded.
        for g in groups:
            if not g.conns:
                continue
            if 1 <= g.month <= 12:
                name = 'NETLOG\\NLMONTH.%02d' % (g.year % 100)
                if name not in self.months_found:
                    data = self.fs.read(name)
                    if data is None:
                        data = Rec.cleared().pack() * 12
                        self.fs.write(name, data)
                        note('monthly file created')
                    self.months_found[name] = data
                g.month_mark = record_at(self.months_found[name], g.month)
            else:
                note('node of a month outside 1 to 12')
            if g.year != self.year:
                note('connections of another year than the system date')
            name = self.year_file(g.year)
            rec = next((r for r in read_records(self.fs.read(name)) if (r.node, r.month) == (g.node, g.month)),
                       Rec.cleared())
            g.year_mark = self.year_key(rec.lastDate, rec.lastTime)
        self.year_file(self.year)
        gap_sort(groups, key=lambda g: text8(g.conns[-1]['time']) if g.conns else bytes(8))
        times = [text8(g.conns[-1]['time']) for g in groups if g.conns]
        if len(times) != len(set(times)):
            note('nodes of one log sharing a last time')
        self.update_months(groups)
        self.update_years(groups)

    def year_file(self, year):
        name = 'NETLOG\\NLYEAR.%02d' % (year % 100)
        if self.fs.read(name) is None:
            self.fs.write(name, b'')
            note('yearly file created')
        return name

    def update_months(self, groups):
        for g in groups:
            if not g.conns or not 1 <= g.month <= 12:
                continue
            # The connections the yearly file takes (the node's own mark decides what is new), where
            # they lie past the month's mark as the run found it.
            kept = [c for c in g.conns if self.month_later(c, g.month_mark)
                    and self.year_key(text8(c['date']), text8(c['time'])) > g.year_mark]
            if len(kept) < len(g.conns):
                note('connection before the monthly mark left out')
            if any(not self.month_later(c, g.month_mark) for c in g.conns) and \
                    any(self.year_key(text8(c['date']), text8(c['time'])) > g.year_mark for c in g.conns):
                note('month group the marks of the two files part')
            e = self.kept_element(g, kept, lambda c: (c['day'], text8(c['date']), text8(c['time'])))
            if e.connects <= 0:
                note('month group with nothing for the monthly file')
                continue
            name = 'NETLOG\\NLMONTH.%02d' % (g.year % 100)
            data = self.fs.read(name)
            rec = record_at(data, g.month)
            # What the group keeps lies past the month's mark as it stood before the log, so it is
            # added whatever the groups before it moved the mark to; the mark is the latest
            # connection the record holds, by day, date and time.
            mark = (rec.day, rec.lastDate, rec.lastTime)
            self.add_into(rec, e)
            if mark > (e.day, e.lastDate, e.lastTime):
                note('monthly mark kept: a group before it in the log reached later')
                rec.day, rec.lastDate, rec.lastTime = mark
            off = (g.month - 1) * 58
            data = data[:off].ljust(off, b'\0') + rec.pack() + data[off + 58:]
            self.fs.write(name, data)

    def update_years(self, groups):
        files = {}
        for g in groups:
            if not g.conns:
                continue
            name = self.year_file(g.year)
            if name not in files:
                data = self.fs.read(name)
                if len(data) % 58:
                    note('yearly file of a torn length')
                records = read_records(data)
                index = {}
                for n, r in enumerate(records):
                    index.setdefault((r.node, r.month), n)
                files[name] = (data, records, index, set())
            data, records, index, dirty = files[name]
            n = index.get((g.node, g.month))
            rec = records[n] if n is not None else Rec.cleared()
            mark = self.year_key(rec.lastDate, rec.lastTime)
            kept = [c for c in g.conns if self.year_key(text8(c['date']), text8(c['time'])) > mark]
            if len(kept) < len(g.conns):
                note('connection before the yearly mark left out')
            e = self.kept_element(g, kept, lambda c: self.year_key(text8(c['date']), text8(c['time'])))
            if e.connects <= 0:
                note('month group with nothing for the yearly file')
                continue
            if self.year_key(e.lastDate, e.lastTime) <= mark:
                note('yearly mark refused' + (' an append' if n is None else ''))
                continue
            if self.is_date(rec.lastDate) and self.year_key(e.lastDate, e.lastTime)[1] > mark[1]:
                note('yearly mark of an earlier year passed')
            self.add_into(rec, e)
            if n is None:
                note('yearly record appended')
                records.append(rec)
                n = index[(g.node, g.month)] = len(records) - 1
            else:
                note('yearly record updated')
            dirty.add(n)
        for name, (data, records, index, dirty) in files.items():
            out = bytearray(data)
            for n in sorted(dirty):
                # record n + 1 lies at n * 58 whatever the file's length: a file cut short of it
                # gets zero bytes up to there
                if len(out) < n * 58:
                    out.extend(bytes(n * 58 - len(out)))
                out[n * 58:(n + 1) * 58] = records[n].pack()
            self.fs.write(name, bytes(out))

    # -- DAYSTAT.DOC -----------------------------------------------------
    def daily_bulletin(self):
        yy = '%02d' % (self.year % 100)
        prev_yy = '%02d' % ((self.year - 1) % 100)
        month_data = self.fs.read('NETLOG\\NLMONTH.' + yy) or b''
        year_data = self.fs.read('NETLOG\\NLYEAR.' + yy) or b''
        prev_data = self.fs.read('NETLOG\\NLMONTH.' + prev_yy)

        slots = []
        year_totals = Totals()
        for r in read_records(year_data):
            if r.month == self.month:
                s = r.copy()
                s.year = s.month = s.day = 0
                slots.append(s)
            year_totals.add(r)
        for n in self.listed:
            if not any(s.node == n for s in slots):
                s = Rec()
                s.node = n
                slots.append(s)
        gap_sort(slots, key=lambda r: r.node)
        if len(slots) > 100:
            note('daily bulletin of more than 100 nodes')
        if any(s.connects == 0 for s in slots):
            note('daily bulletin node without connections')

        d = self.daily
        rate = wrap32(d.rates // d.connects) if d.connects != 0 else 0
        note('daily totals of no connection' if d.connects == 0 else 'daily totals')
        # A day that counted no connection is named as the day before the run's date.
        shown = (d.year, d.month, d.day)
        if d.connects == 0:
            before = datetime.date(self.year, self.month, self.day) - datetime.timedelta(days=1)
            shown = (before.year, before.month, before.day)
        day_end = '  ' + C + '0' if shown[2] < 10 else ' ' + C + '0'
        out = ['', banner(16), heading(24, 'Statistics for ' + self.today_text), TOP, BLANK,
               framed(' ' * 19 + C + '4 Daily Totals for ' + month_name(shown[1]) + ' '
                      + int_decimal(shown[2]) + ', ' + int_decimal(shown[0]) + day_end + ' ' * 17),
               BLANK, row_a(d.kbSent, d.netTime), row_b(d.kbRecd, d.kbTotal),
               row_c(d.msgsNet, wrap32(rate), self.unknown), BLANK,
               connects_late(d.connects), BLANK, MID]
        mname = month_name(self.month)
        for o, s in enumerate(slots):
            if o > 0:
                out.append(MID)
            out.append(node_row(s.node, s.connects))
            if s.connects == 0:
                out += [BLANK, framed(' ' * 11 + C + '5There were no connections during this month.'
                                      + ' ' * 12), BLANK]
                continue
            out += [BLANK,
                    framed_heading(6, 'Monthly Statistics for ' + mname + ' as of '
                                   + s.lastDate.decode('latin-1') + ' at '
                                   + s.lastTime.decode('latin-1'), 6),
                    BLANK, row_a(s.kbSent, s.netTime), row_b(s.kbRecd, s.kbTotal),
                    row_c(s.msgsNet, s.cpsValue, self.unknown), BLANK, connects_early(s.connects), BLANK]
            if self.low <= s.node <= self.high:
                note('daily bulletin local row')
                out.append(framed(' ' * 19 + C + '2Local Traffic for the ' + self.area + ' Area'
                                  + ' ' * 18))

        m = record_at(month_data, self.month)
        out += [MID, BLANK,
                framed_heading(19, 'Monthly Totals for ' + mname + ', ' + int_decimal(self.year), 18),
                BLANK, row_a(m.kbSent, m.netTime), row_b(m.kbRecd, m.kbTotal),
                row_c(m.msgsNet, m.cpsValue, self.unknown), BLANK, connects_early(m.connects), BLANK, MID]

        last_month = 0
        if self.month > 1:
            last_month = self.month - 1
            w = record_at(month_data, last_month)
        elif prev_data is not None:
            last_month = 12
            w = record_at(prev_data, 12)
        if last_month > 0 and w.connects > 0:
            note('last month section' + (' from last year' if last_month == 12 else ''))
            y = self.year - 1 if last_month == 12 else self.year
            out += [BLANK,
                    framed_heading(16, "Last Month's Totals for " + month_name(last_month) + ', '
                                   + int_decimal(y), 16),
                    BLANK, row_a(w.kbSent, w.netTime), row_b(w.kbRecd, w.kbTotal),
                    row_c(w.msgsNet, w.cpsValue, self.unknown), BLANK, connects_early(w.connects), BLANK, MID]

        out += [BLANK, framed_heading(21, 'Yearly Summary for ' + int_decimal(self.year), 21),
                BLANK, row_a(year_totals.kbSent, year_totals.netTime),
                row_b(year_totals.kbRecd, year_totals.kbTotal), BLANK,
                connects_late(year_totals.connects), BLANK]

        if prev_data is not None:
            note('last year section')
            last_year = Totals()
            for n in range(1, 13):
                last_year.add(record_at(prev_data, n))
            out += [MID, BLANK,
                    framed_heading(19, "Last Year's Totals for " + int_decimal(self.year - 1), 19),
                    BLANK, row_a(last_year.kbSent, last_year.netTime),
                    row_b(last_year.kbRecd, last_year.kbTotal), BLANK,
                    connects_late(last_year.connects), BLANK]
        out.append(BOTTOM)
        where = self.output_dir + 'DAYSTAT.DOC' if self.output_dir else 'NETLOG\\DAYSTAT.DOC'
        self.fs.write(where, bulletin_bytes(out))

    # -- reports ---------------------------------------------------------
    def year_name(self):
        return 'NETLOG\\NLYEAR.' + int_decimal(self.report_year)[-2:]

    def report_path(self, name):
        yy = int_decimal(self.report_year)[-2:]
        return (self.output_dir if self.output_dir else 'NETLOG\\') + name + '.' + yy

    def dispatch(self):
        pos_y = self.tail.find('/Y')
        pos_n = self.tail.find('/N')
        self.report_year = 0
        missing_yearly = ['There is no Yearly Statistics file for the Year that']
        if pos_y >= 0:
            self.report_year = self.number16(self.switch_d(pos_y), 'year') or self.year
            if not self.fs.exists(self.year_name()):
                raise EndRun(1, missing_yearly + ['was specified at the command line : '
                                                  + int_decimal(self.report_year), ''])
            if pos_n < 0:
                self.breakdown()
        if pos_n >= 0:
            digits = self.switch_d(pos_n)
            node = self.number16(digits, 'node')
            if node < 1000:
                raise EndRun(1, ['The Node you specified at the command line  ' + digits,
                                 'is not valid??', ''])
            if self.report_year == 0:
                self.report_year = self.year
            if not self.fs.exists(self.year_name()):
                raise EndRun(1, missing_yearly + ['was specified at the command line : '
                                                  + int_decimal(self.report_year), ''])
            self.node_report(node)
        if '/L' in self.tail:
            if self.report_year == 0:
                self.report_year = self.year
            if not self.fs.exists(self.year_name()):
                raise EndRun(1, ['There is no Statistics file for the Year that',
                                 'was specified at the command line : '
                                 + int_decimal(self.report_year), ''])
            self.local_report()

    def report_records(self):
        return read_records(self.fs.read(self.year_name()) or b'')

    def node_report(self, node):
        year_text = int_decimal(self.report_year)
        node_text = int_decimal(node)
        mine = [r for r in self.report_records() if r.node == node]
        totals = Totals()
        for r in mine:
            totals.add(r)
        out = ['', banner(24), heading(21, 'Statistics for Node ' + node_text + ' in ' + year_text),
               TOP, BLANK]
        for m, r in enumerate(mine):
            if m > 0:
                out.append(MID)
            out += [node_row(r.node, r.connects), BLANK,
                    framed_heading(16, 'Monthly Statistics for ' + month_name(r.month) + ', in '
                                   + year_text, 14), BLANK]
            out += report_rows('MB Sent', r, 'plain', self.unknown)
            out.append(BLANK)
        note('node report of %s records' % ('no' if not mine else 'over 12' if len(mine) > 12
                                            else 'some'))
        if not mine:
            out += [framed(' ' * 12 + C + '5There were no connections during this year.' + ' ' * 12),
                    BLANK, BOTTOM]
        else:
            out += summary_lines(framed_heading(16, 'Yearly Summary for Node ' + node_text + ' in '
                                                + year_text, 13), totals)
        self.fs.write(self.report_path('N' + node_text), bulletin_bytes(out))

    def local_report(self):
        year_text = int_decimal(self.report_year)
        records = self.report_records()
        local = []
        for r in records:
            if self.low <= r.node <= self.high and not any(e.node == r.node for e in local):
                local.append(Section(r.node))
        gap_sort(local, key=lambda r: r.node)
        note('local report' + (' of more than 50 nodes' if len(local) > 50 else ''))
        totals = Totals()
        for r in records:
            if not self.low <= r.node <= self.high:
                continue
            next(x for x in local if x.node == r.node).add(r)
            totals.add(r)
        out = ['', banner(16),
               heading(13, 'Statistics by Month for Local ' + self.area + ' Nodes for ' + year_text),
               TOP, BLANK]
        sections = 0
        for e in local:
            if e.connects <= 0:
                note('local report node hidden by its sum')
                continue
            sections += 1
            if sections > 1:
                out.append(MID)
            out += [node_row(e.node, e.connects), BLANK,
                    framed_heading(20, 'Annual Statistics for ' + year_text, 19), BLANK]
            out += report_rows('Mb Sent', e, 'plain', self.unknown)
            out.append(BLANK)
        out += summary_lines(framed_heading(11, 'Yearly Summary for Local ' + self.area
                                            + ' Nodes for ' + year_text, 11), totals)
        self.fs.write(self.report_path('LOCALST'), bulletin_bytes(out))

    def breakdown(self):
        year_text = int_decimal(self.report_year)
        months = [Section() for _ in range(13)]
        totals = Totals()
        for r in self.report_records():
            if not 1 <= r.month <= 12:
                note('breakdown record of a month outside 1 to 12')
            else:
                months[r.month].add(r)
            totals.add(r)
        out = ['', banner(16), heading(22, 'Statistics by Month for ' + year_text), TOP, BLANK]
        sections = 0
        for m in range(1, 13):
            e = months[m]
            if e.connects <= 0:
                continue
            sections += 1
            if sections > 1:
                out += [MID, BLANK]
            out += [framed_heading(16, 'Monthly Statistics for ' + month_name(m) + ', in '
                                   + year_text, 14), BLANK]
            out += report_rows('MB Sent', e, 'wide', self.unknown)
            out += [BLANK, connects_early(e.connects), BLANK]
        out += summary_lines(framed_heading(21, 'Yearly Summary for ' + year_text, 21), totals)
        self.fs.write(self.report_path('YRSTAT'), bulletin_bytes(out))


def run(cwd, today, args, env=None):
    """What one run in the BBS directory cwd leaves behind.  today is
    (year, month, day); args the command-line arguments.  Returns a Result
    whose files map host paths to the bytes they must hold afterwards."""
    return Run(cwd, today, list(args), dict(env or {})).execute()

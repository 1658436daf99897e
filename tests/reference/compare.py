#!/usr/bin/env python3
"""Differential test: runs the real quillmere binary over generated multi-day
scenarios and compares every file it leaves, byte for byte, with what the
reference model says the run must leave.

    compare.py BINARY --faketime LIB [--seeds N] [--first S] [--jobs J] [--stop] [--keep DIR] [-v]
               [--wine LOADER --wine-prefix DIR]

For each seed a BBS directory is built in a temporary directory; before each
scheduled run the logs are laid as the BBS would have them at that moment, the
system date is set with libfaketime (LIB, the one the build chose), and the
binary and the model each make the run.  The whole directory tree after the run (every file, not only the outputs)
must equal the tree before it with the model's files put in.  With --wine,
BINARY is the Windows program, run under wine as tests/e2e/wine_runs.py runs it.
"""

import argparse
import collections
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import model       # noqa: E402
import scenarios   # noqa: E402

sys.path.insert(0, os.path.join(HERE, '..', 'e2e'))
import wine_runs   # noqa: E402

def chosen_faketime(given, binary, wine):
    """The libfaketime the build chose for its programs (of their word size); 32-bit wine needs
    none, its clock being set by tests/e2e/wine32_clock.c."""
    if given and os.path.isfile(given):
        return given
    if wine and wine_runs.program_bits(binary) == 32:
        return None
    sys.exit('reference: the build found no libfaketime of its word size (%r; install the faketime '
             'package and configure again)' % (given or ''))


def snapshot(root):
    """Every file under root with its bytes, but for the empty lock files that runs leave."""
    files = {}
    for d, _, names in os.walk(root):
        for n in names:
            p = os.path.join(d, n)
            with open(p, 'rb') as f:
                data = f.read()
            if n != '.quillmere-lock' or data:
                files[os.path.relpath(p, root)] = data
    return files


def readable(b):
    out = []
    for ch in b:
        if ch == 3:
            out.append('^C')
        elif 32 <= ch < 127:
            out.append(chr(ch))
        elif ch >= 128:
            out.append(bytes([ch]).decode('cp437'))
        else:
            out.append('\\x%02x' % ch)
    return ''.join(out)


def record_fields(raw):
    r = model.Rec(raw)
    return ' '.join('%s=%r' % (n, getattr(r, n)) for n in model.FIELDS)


def first_difference(name, want, got):
    """A short account of where two versions of a file part."""
    base = os.path.basename(name).upper()
    if base.startswith('NLMONTH.') or base.startswith('NLYEAR.'):
        lines = ['  length: expected %d, actual %d' % (len(want), len(got))]
        for n in range(max(len(want), len(got)) // 58 + 1):
            a, b = want[n * 58:(n + 1) * 58], got[n * 58:(n + 1) * 58]
            if a != b:
                lines.append('  record %d expected: %s' % (n + 1, record_fields(a) if a else '(none)'))
                lines.append('  record %d actual:   %s' % (n + 1, record_fields(b) if b else '(none)'))
                break
        return '\n'.join(lines)
    wl, gl = want.split(b'\r\n'), got.split(b'\r\n')
    for i in range(max(len(wl), len(gl))):
        a = wl[i] if i < len(wl) else None
        b = gl[i] if i < len(gl) else None
        if a != b:
            return ('  line %d expected: %s\n  line %d actual:   %s' %
                    (i + 1, '(none)' if a is None else '"' + readable(a) + '"',
                     i + 1, '(none)' if b is None else '"' + readable(b) + '"'))
    return '  (line ends differ)'


def lower_names(root, dirs):
    """Statistics files, bulletins and reports renamed to lower case, as a
    copy from a case-insensitive file system may have left them."""
    for sub in dirs:
        d = os.path.join(root, sub)
        for n in sorted(os.listdir(d)):
            if os.path.isfile(os.path.join(d, n)) and n != n.lower() and not n.upper().startswith(
                    ('NETDAT', 'CALLOUT', 'CHAIN')):
                if not os.path.exists(os.path.join(d, n.lower())):
                    os.rename(os.path.join(d, n), os.path.join(d, n.lower()))


def put(root, rel, data):
    p = os.path.join(root, rel)
    if data is None:
        if os.path.exists(p):
            os.remove(p)
        return
    os.makedirs(os.path.dirname(p) or root, exist_ok=True)
    with open(p, 'wb') as f:
        f.write(data.replace(b'{ROOT}', root.encode()))


def run_scenario(binary, seed, faketime, args, tmp):
    """Returns (runs made, list of difference reports, coverage counts)."""
    model.EVENTS.clear()
    sc = scenarios.make(seed)
    root = os.path.join(tmp, 'bbs%d' % seed)
    os.makedirs(os.path.join(root, sc['netlog']))
    for d in sc['dirs']:
        os.makedirs(os.path.join(root, d), exist_ok=True)
    for rel, data in sc['setup'].items():
        put(root, rel, data)
    env = dict(os.environ)
    for k in [k for k in env if k.startswith('QUILLMERE_') or k.startswith('FAKETIME')]:
        del env[k]
    env.update({k: v.replace('{ROOT}', root) for k, v in sc['env'].items()})
    made = 0
    for i, run in enumerate(sc['runs']):
        if run['lower_names']:
            lower_names(root, [sc['netlog']] + sc['dirs'])
        for rel, data in run['files'].items():
            put(root, rel, data)
        before = snapshot(root)
        y, mo, d, h, mi, s = run['when']
        want = model.run(root, (y, mo, d), run['args'], env)
        date_time = '%04d-%02d-%02d %02d:%02d:%02d' % (y, mo, d, h, mi, s)
        if args.wine:
            # a Windows program: under wine, which sets its date as wine_runs.py does for every run
            wine = wine_runs.Wine(args.wine, args.wine_prefix, faketime)
            command = wine.command(binary, run['args'], date_time)
            run_env = wine.environment(env)
        else:
            command = [binary] + run['args']
            run_env = dict(env)
            run_env['LD_PRELOAD'] = faketime
            # a sanitizer build must not stop over the preloaded clock library
            run_env['ASAN_OPTIONS'] = ':'.join(filter(None, [env.get('ASAN_OPTIONS'),
                                                             'verify_asan_link_order=0']))
            run_env['FAKETIME'] = '@' + date_time
        proc = subprocess.run(command, cwd=root, env=run_env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120 if args.wine else 60)
        made += 1
        # the clock library complains on its own when a segment of an earlier
        # process of the same number is still there; that is not the program's output
        proc.stderr = b''.join(l for l in proc.stderr.splitlines(True)
                               if not l.startswith(b'libfaketime:'))
        after = snapshot(root)
        expected = dict(before)
        for p in want.removed:
            expected.pop(os.path.relpath(p, root), None)
        for p, data in want.files.items():
            expected[os.path.relpath(p, root)] = data
        where = ('seed %d, run %d of %d at %04d-%02d-%02d %02d:%02d:%02d, command line %r'
                 % (seed, i + 1, len(sc['runs']), y, mo, d, h, mi, s, ' '.join(run['args'])))
        problems = []
        if proc.returncode != want.status:
            problems.append('exit status: expected %d, actual %d' % (want.status, proc.returncode))
        if proc.stdout:
            problems.append('standard output not empty: "%s"' % readable(proc.stdout))
        if want.stderr is None:
            if proc.stderr.count(b'\n') != 1 or not proc.stderr.endswith(b'\n') or len(proc.stderr) < 10:
                problems.append('standard error: expected one line, actual "%s"' % readable(proc.stderr))
        elif proc.stderr != want.stderr:
            problems.append('standard error: expected "%s", actual "%s"'
                            % (readable(want.stderr), readable(proc.stderr)))
        for name in sorted(set(expected) | set(after)):
            if name not in after:
                problems.append('file %s: expected, but missing' % name)
            elif name not in expected:
                problems.append('file %s: not expected, but written' % name)
            elif expected[name] != after[name]:
                problems.append('file %s differs:\n%s'
                                % (name, first_difference(name, expected[name], after[name])))
        if args.verbose:
            print('%s: %s' % (where, 'ok' if not problems else 'DIFFERENT'))
        if problems:
            if args.keep:
                dest = os.path.join(args.keep, 'seed%d' % seed)
                shutil.rmtree(dest, ignore_errors=True)
                shutil.copytree(root, dest)
                os.makedirs(dest + '.before', exist_ok=True)
                for rel, data in before.items():
                    p = os.path.join(dest + '.before', rel)
                    os.makedirs(os.path.dirname(p), exist_ok=True)
                    with open(p, 'wb') as f:
                        f.write(data)
            return made, [where + '\n' + '\n'.join('  ' + p for p in problems)], dict(model.EVENTS)
        for a in ' '.join(run['args']).upper().split():
            for sw in ('/P', '/Y', '/N', '/L'):
                if sw in a:
                    model.note('command line with ' + sw)
    return made, [], dict(model.EVENTS)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    ap.add_argument('binary')
    ap.add_argument('--seeds', type=int, default=40)
    ap.add_argument('--first', type=int, default=1)
    ap.add_argument('--jobs', type=int, default=2, help='scenarios run side by side')
    ap.add_argument('--stop', action='store_true', help='stop at the first difference')
    ap.add_argument('--keep', help='copy the directory of a differing scenario here')
    ap.add_argument('-v', '--verbose', action='store_true')
    ap.add_argument('--coverage', action='store_true', help='count what the runs went through')
    ap.add_argument('--faketime', help='the libfaketime library to preload, as the build chose it')
    ap.add_argument('--wine', help='the binary is a Windows program: run it under this wine loader')
    ap.add_argument('--wine-prefix', help='the wine prefix of --wine, prepared by tests/e2e/wine_runs.py')
    args = ap.parse_args()
    binary = os.path.abspath(args.binary)
    faketime = chosen_faketime(args.faketime, binary, args.wine)
    total_runs = 0
    coverage = collections.Counter()
    differences = []
    seeds = range(args.first, args.first + args.seeds)
    with tempfile.TemporaryDirectory(prefix='quillmere-ref-') as tmp, \
            concurrent.futures.ProcessPoolExecutor(max(1, args.jobs)) as pool:
        jobs = [pool.submit(run_scenario, binary, seed, faketime, args, tmp) for seed in seeds]
        for job in jobs:
            made, diffs, events = job.result()
            coverage.update(events)
            total_runs += made
            for d in diffs:
                print(d, flush=True)
            differences += diffs
            if diffs and args.stop:
                for j in jobs:
                    j.cancel()
                break
    if args.coverage:
        for what, n in sorted(coverage.items()):
            print('  %7d  %s' % (n, what))
    print('reference: %d scenarios, %d runs, %d differences'
          % (args.seeds, total_runs, len(differences)))
    sys.exit(1 if differences else 0)


if __name__ == '__main__':
    main()

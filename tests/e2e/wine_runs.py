#!/usr/bin/env python3
"""The Windows programs under wine, for the tests of the cross-built Windows build.

  wine_runs.py --wine WINE --prefix DIR prepare
      makes or updates the wine prefix and starts its wine server, to stay until `stop` (or ten
      minutes after its last program ended): the programs then start in a tenth of a second, and
      no start-up of the prefix's own shows in their output;
  wine_runs.py --wine WINE --prefix DIR stop
      ends the prefix's wine server and what runs under it;
  wine_runs.py --wine WINE --prefix DIR run PROGRAM.EXE [arguments]
      runs one program, its input, output and exit status passed through (qmview.exe, qmstat.exe);
  wine_runs.py --wine WINE --prefix DIR unit TESTS.EXE [gtest arguments]
      runs the unit tests in one start of wine;
  wine_runs.py --wine WINE --prefix DIR golden QUILLMERE.EXE --source TREE --work DIR [--faketime LIB]
      runs quillmere.exe through every case of tests/golden and compares every file it must leave
      with the expected bytes, once in a directory that wine sees as Z:\\... with the BBS's
      directories relative, as the cases give them, and once under C:\\ with CHAIN.TXT naming them
      by drive letter (a WWIV 5 case's config.json or config.dat and its networks naming them so);
      then the bundled sample BBS with /P and CHAIN.TXT naming C:\\ paths;
  wine_runs.py --wine WINE --prefix DIR links QUILLMERE.EXE --source TREE --work DIR [--faketime LIB]
      plants the host's symbolic and hard links where the run makes, reads, replaces, deletes or
      locks a file of its own, and checks that the run opens none of them as the file it names:
      what they lead to is never read, written, made or deleted;
  wine_runs.py --wine WINE --prefix DIR save QUILLMERE.EXE --source TREE --work DIR [--faketime LIB]
      runs quillmere.exe on read-only statistics files, and on a commit record planted in the
      program's form that names a statistics file in lower case: the files are replaced, the
      read-only ones stay read-only, and nothing is left beside them, no second file of that name;
  wine_runs.py --wine WINE --prefix DIR together QUILLMERE.EXE --linux QUILLMERE --source TREE
          --work DIR [--faketime LIB]
      runs the Linux program and quillmere.exe at once on one tree, again and again, and checks that
      they take turns: every run ends normally and the statistics are those of one run after the
      other.

Every start of wine is made with the address space's randomisation off (setarch -R): with it on,
wine 8 fails to start about one process in ten thousand ("failed to map the shared user data").
The date of a run is set as for the POSIX program, by a library preloaded into wine, whose clock
is the host's: libfaketime (--faketime) for 64-bit programs; for 32-bit ones, whose wine reads the
clock through calls that the 32-bit libfaketime does not replace, wine32_clock.c beside this
script, built for the prefix. Exit 77 (skipped) with the reason printed when wine cannot start.
"""
import argparse
import fcntl
import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP = 77
# The machine types of a Windows program's header, and the architecture setarch names for each.
MACHINES = {0x8664: ("x86_64", 64), 0x14C: ("i386", 32)}


def program_bits(exe):
    """The word size a Windows program is built for, from the machine field of its PE header."""
    with open(exe, "rb") as f:
        head = f.read(4096)
    at = struct.unpack_from("<I", head, 0x3C)[0]
    machine = struct.unpack_from("<H", head, at + 4)[0]
    return MACHINES[machine][1]


class Wine:
    """How a Windows program is started under wine in one prefix."""

    def __init__(self, loader, prefix, faketime=None):
        self.loader = loader
        self.prefix = os.path.abspath(prefix)
        self.faketime = faketime
        self.server = os.path.join(os.path.dirname(loader or ""), "wineserver")
        if not os.path.exists(self.server):
            self.server = shutil.which("wineserver") or "wineserver"

    def environment(self, base=None):
        """The environment of a run: base (the process's own by default) with wine's settings."""
        env = {k: v for k, v in (os.environ if base is None else base).items() if k not in ("LD_PRELOAD", "FAKETIME")}
        env["WINEPREFIX"] = self.prefix
        env["WINEDEBUG"] = "-all"
        # No window system: wine's console programs need none, and a dialog must never wait for one.
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        env["WINEDLLOVERRIDES"] = "mscoree,mshtml="  # no offer to install .NET or Gecko
        return env

    def clock_library(self, bits):
        return self.faketime if bits == 64 else os.path.join(self.prefix, "quillmere-wine32-clock.so")

    def command(self, exe, arguments, date_time=None):
        """The command line that starts exe under wine: randomisation off, and the date set by the
        clock library preloaded into wine alone (setarch and env run without it)."""
        bits = program_bits(exe)
        command = ["setarch", "x86_64" if bits == 64 else "i386", "-R"]
        if date_time:
            command += ["env", "LD_PRELOAD=" + self.clock_library(bits), "FAKETIME=@" + date_time,
                        "FAKETIME_DONT_FAKE_MONOTONIC=1"]
        return command + [self.loader, exe] + list(arguments)

    def run(self, exe, arguments, cwd=None, date_time=None, timeout=120):
        """Runs exe to its end: (exit status, standard output and error)."""
        run = subprocess.run(self.command(exe, arguments, date_time), cwd=cwd, env=self.environment(),
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
        # libfaketime's own complaint about a shared-memory segment a killed process left is not ours.
        err = b"".join(line for line in run.stderr.splitlines(keepends=True) if not line.startswith(b"libfaketime:"))
        return run.returncode, run.stdout + err

    def start(self, exe, arguments, cwd, date_time):
        """Starts exe in the background; its output is collected by finish()."""
        return subprocess.Popen(self.command(exe, arguments, date_time), cwd=cwd, env=self.environment(),
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


def skip_without_wine(wine):
    if not wine.loader or not os.path.exists(wine.loader):
        print(f"skipped: wine is not installed (looked for {wine.loader!r}; install wine, wine64 and wine32)")
        sys.exit(SKIP)


def prepare(wine, bits):
    """Makes the prefix and starts its server; builds the 32-bit clock library for 32-bit programs."""
    skip_without_wine(wine)
    os.makedirs(wine.prefix, exist_ok=True)
    env = wine.environment()
    subprocess.run([wine.server, "-k"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    # The server comes first, so that what wineboot starts stays with it.
    # It goes on in the background, with nothing of this script's open.
    started = subprocess.run([wine.server, "-p600"], env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if started.returncode != 0:
        print(f"skipped: wineserver cannot start (exit {started.returncode})")
        sys.exit(SKIP)
    # What wineboot starts stays, with its output: that goes to a file, not to a pipe that would
    # never end.
    log = os.path.join(wine.prefix, "wineboot.log")
    try:
        with open(log, "wb") as output:
            booted = subprocess.run(["setarch", "x86_64", "-R", wine.loader, "wineboot", "-u"], env=env,
                                    stdin=subprocess.DEVNULL, stdout=output, stderr=output, timeout=180)
    except (OSError, subprocess.TimeoutExpired) as error:
        print(f"skipped: wine cannot start: {error}")
        sys.exit(SKIP)
    if booted.returncode != 0:
        with open(log, "rb") as f:
            print(f"skipped: wine cannot start (wineboot exit {booted.returncode}): "
                  f"{f.read().decode(errors='replace').strip()}")
        sys.exit(SKIP)
    # Once made, the prefix stays as it is: no update, with its messages, at a later start.
    with open(os.path.join(wine.prefix, ".update-timestamp"), "w") as f:
        f.write("disable\n")
    if bits == 32:
        library = wine.clock_library(32)
        built = subprocess.run(["cc", "-m32", "-O2", "-fPIC", "-shared", "-nostdlib", "-o", library,
                                os.path.join(HERE, "wine32_clock.c")], capture_output=True)
        if built.returncode != 0:
            print(f"the clock library for 32-bit wine cannot be built: {built.stderr.decode(errors='replace')}")
            return 1
    print(f"wine prefix {wine.prefix} ready, its server running")
    return 0


def stop(wine):
    subprocess.run([wine.server, "-k"], env=wine.environment(), stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return 0


def windows_path(unix_path):
    """The path as wine's drive Z: (the Linux root) shows it, or C: when it lies in the prefix."""
    unix_path = os.path.abspath(unix_path)
    drive_c = os.path.join(os.path.abspath(ARGS.prefix), "drive_c")
    if unix_path == drive_c or unix_path.startswith(drive_c + os.sep):
        return "C:" + unix_path[len(drive_c):].replace("/", "\\") + ("\\" if unix_path == drive_c else "")
    return "Z:" + unix_path.replace("/", "\\")


def files_under(top):
    names = []
    for root, _, files in os.walk(top):
        for name in files:
            names.append(os.path.relpath(os.path.join(root, name), top).replace(os.sep, "/"))
    return sorted(names)


def same_bytes(expected, actual):
    if not os.path.isfile(actual):
        return False
    with open(expected, "rb") as a, open(actual, "rb") as b:
        return a.read() == b.read()


def point_chain_at(bbs):
    """Lines 17 and 18 of CHAIN.TXT with the BBS's directories by drive letter and full path."""
    chain = os.path.join(bbs, "CHAIN.TXT")
    with open(chain, "rb") as f:
        lines = f.read().split(b"\r\n")
    for index in (16, 17):
        lines[index] = (windows_path(bbs) + "\\").encode() + lines[index]
    with open(chain, "wb") as f:
        f.write(b"\r\n".join(lines))


def point_wwiv5_config_at(bbs):
    """A WWIV 5 case's directories by drive letter and full path: in config.json (its backslashes
    escaped) or config.dat, and the networks' in networks.json or networks.dat."""
    prefix = windows_path(bbs) + "\\"
    config_json = os.path.join(bbs, "config.json")
    data_dir = None
    if os.path.exists(config_json):
        with open(config_json, encoding="utf-8") as f:
            config = json.load(f)
        data_dir = config["config"]["datadir"]
        for name in ("gfilesdir", "datadir"):
            config["config"][name] = prefix + config["config"][name]
        with open(config_json, "w", encoding="utf-8") as f:
            json.dump(config, f, indent=4)
    else:
        with open(os.path.join(bbs, "config.dat"), "rb") as f:
            dat = bytearray(f.read())
        data_dir = dat[204:285].split(b"\0")[0].decode()
        for at in (123, 204):
            text = (prefix + dat[at:at + 81].split(b"\0")[0].decode()).encode()
            dat[at:at + 81] = text + b"\0" * (81 - len(text))
        with open(os.path.join(bbs, "config.dat"), "wb") as f:
            f.write(dat)
    data_dir = data_dir.replace("\\", "/")  # as the host names it
    networks_json = os.path.join(bbs, data_dir, "networks.json")
    if os.path.exists(networks_json):
        with open(networks_json, encoding="utf-8") as f:
            networks = json.load(f)
        for network in networks["networks"]:
            network["dir"] = prefix + network["dir"]
        with open(networks_json, "w", encoding="utf-8") as f:
            json.dump(networks, f, indent=4)
    else:
        with open(os.path.join(bbs, data_dir, "networks.dat"), "rb") as f:
            records = bytearray(f.read())
        for at in range(0, len(records), 100):
            text = (prefix + records[at + 17:at + 86].split(b"\0")[0].decode()).encode()
            records[at + 17:at + 86] = text + b"\0" * (69 - len(text))
        with open(os.path.join(bbs, data_dir, "networks.dat"), "wb") as f:
            f.write(records)


def golden_case(wine, args, case, bbs, drive_paths, failures):
    cases = os.path.join(args.source, "tests", "golden", case)
    label = f"{case} ({'drive-letter' if drive_paths else 'relative'} paths in {windows_path(bbs)})"
    shutil.rmtree(bbs, ignore_errors=True)
    shutil.copytree(os.path.join(cases, "base"), bbs)
    os.makedirs(os.path.join(bbs, "GFILES"), exist_ok=True)
    if drive_paths:
        # A WWIV 5 system names its directories in its own configuration, the others in CHAIN.TXT.
        if os.path.exists(os.path.join(bbs, "CHAIN.TXT")):
            point_chain_at(bbs)
        else:
            point_wwiv5_config_at(bbs)
    compared = 0
    with open(os.path.join(cases, "steps.txt")) as f:
        steps = [line.rstrip("\n") for line in f if line.strip()]
    for number, step in enumerate(steps, 1):
        when, tail = step.split("|", 1)
        for n in range(3):
            log = os.path.join(bbs, "GFILES", f"NETDAT{n}.LOG")
            if os.path.exists(log):
                os.remove(log)
        step_files = os.path.join(cases, f"step{number}")
        if os.path.isdir(step_files):
            shutil.copytree(step_files, bbs, dirs_exist_ok=True)
        status, output = wine.run(args.exe, tail.split(), cwd=bbs, date_time=when)
        if status != 0 or output:
            failures.append(f"{label} step {number}: exit {status}, output {output!r}")
            return 0
        each = os.path.join(cases, "expected", f"step{number}")
        if os.path.isdir(each):
            for name in files_under(each):
                compared += 1
                if not same_bytes(os.path.join(each, name), os.path.join(bbs, name)):
                    failures.append(f"{label} step {number}: {name} differs")
    expected = [n for n in files_under(os.path.join(cases, "expected")) if n.startswith("NETLOG/")]
    written = ["NETLOG/" + n for n in files_under(os.path.join(bbs, "NETLOG")) if n not in ("NETLOG.CFG", ".quillmere-lock")]
    if written != expected:
        failures.append(f"{label}: NETLOG holds {written}, expected {expected}")
    for name in expected:
        compared += 1
        if not same_bytes(os.path.join(cases, "expected", name), os.path.join(bbs, name)):
            failures.append(f"{label}: {name} differs from the expected bytes")
        else:
            print(f"same bytes: {label} {name}")
    return compared


def sample_bbs(wine, args, bbs, failures):
    """The bundled sample BBS with its directories and /P by drive letter: the bulletins go to /P."""
    shutil.rmtree(bbs, ignore_errors=True)
    shutil.copytree(os.path.join(args.source, "examples", "sample-bbs"), bbs)
    point_chain_at(bbs)
    out = os.path.join(bbs, "OUT")
    os.makedirs(out)
    status, output = wine.run(args.exe, [f"/P{windows_path(out)}\\", "/L", "/N3021"], cwd=bbs,
                              date_time="2026-12-22 06:00:00")
    if status != 0 or output:
        failures.append(f"sample BBS: exit {status}, output {output!r}")
        return
    bulletins = [name for name in files_under(out) if name != ".quillmere-lock"]
    if bulletins != ["DAYSTAT.DOC", "LOCALST.26", "N3021.26"] or os.listdir(os.path.join(bbs, "NETLOG")) == []:
        failures.append(f"sample BBS: /P holds {bulletins}")
    with open(os.path.join(out, "DAYSTAT.DOC"), "rb") as f:
        text = f.read()
    if b"Statistics for 12-22-2026" not in text or not text.endswith(b"\r\n"):
        failures.append("sample BBS: DAYSTAT.DOC lacks the day's heading or its CR LF line ends")
    print(f"sample BBS: {', '.join(bulletins)} written to {windows_path(out)}")


def needs_clock(wine, args):
    if program_bits(args.exe) == 64 and (not args.faketime or not os.path.exists(args.faketime)):
        print(f"skipped: libfaketime not found ({args.faketime!r}; install the faketime package)")
        sys.exit(SKIP)
    skip_without_wine(wine)


def run_golden(wine, args):
    needs_clock(wine, args)
    cases = sorted(d for d in os.listdir(os.path.join(args.source, "tests", "golden"))
                   if os.path.isdir(os.path.join(args.source, "tests", "golden", d)))
    failures = []
    compared = 0
    drive_c = os.path.join(wine.prefix, "drive_c", "quillmere-golden")
    for case in cases:
        compared += golden_case(wine, args, case, os.path.join(args.work, case), False, failures)
        compared += golden_case(wine, args, case, os.path.join(drive_c, case), True, failures)
    sample_bbs(wine, args, os.path.join(drive_c, "sample-bbs"), failures)
    for failure in failures:
        print("FAILED: " + failure)
    print(f"{len(cases)} golden cases, {compared} files compared, {len(failures)} failures")
    return 1 if failures or compared == 0 else 0


# The links (and a socket) a caller may plant: where, of what kind, the exit status the run must end
# with and the start of its message (None for a run that goes on and leaves the link alone), and
# whether the run finds it before it writes anything. A bulletin with other names is refused only when it comes to
# be written, after the statistics were saved.
LINK_CASES = [
    ("NETLOG/.quillmere-lock", "symlink", 2, "NETLOG\\.quillmere-lock: is a symbolic link", True),
    ("NETLOG/.quillmere-lock", "dangling", 2, "NETLOG\\.quillmere-lock: is a symbolic link", True),
    ("NETLOG/.quillmere-lock", "hardlink", 2, "NETLOG\\.quillmere-lock: has other names", True),
    ("NETLOG/.quillmere-lock", "socket", 2, "NETLOG\\.quillmere-lock: is a socket, not a regular file", True),
    ("OUT/.quillmere-lock", "symlink", 2, "OUT\\.quillmere-lock: is a symbolic link", True),
    ("OUT/TST.TST", "symlink", 2, "OUT\\TST.TST: is a symbolic link", True),
    ("OUT/TST.TST", "dangling", 1, "The path you specified", True),
    ("OUT/TST.TST", "hardlink", 2, "OUT\\TST.TST: has other names", True),
    ("NETLOG/NLYEAR.26", "symlink", 2, "NETLOG\\NLYEAR.26: is a symbolic link", True),
    ("NETLOG/NLYEAR.26", "hardlink", 2, "NETLOG\\NLYEAR.26: has other names", True),
    ("NETLOG/NLMONTH.26", "symlink", 2, "NETLOG\\NLMONTH.26: is a symbolic link", True),
    ("NETLOG/NETLOG.CFG", "symlink", 2, "NETLOG\\NETLOG.CFG: is a symbolic link", True),
    ("OUT/DAYSTAT.DOC", "symlink", 2, "OUT\\DAYSTAT.DOC: is a symbolic link", True),
    ("OUT/DAYSTAT.DOC", "hardlink", 2, "OUT\\DAYSTAT.DOC: has other names", False),
    ("NETLOG/.quillmere-commit", "symlink", 2, "NETLOG\\.quillmere-commit", True),  # a stopped save's record
    ("NETLOG/.NLYEAR.26.abc123", "symlink", 0, None, False),  # a killed run's temporary file, by its name
    ("NETLOG/.quillmere-lock.abc123", "symlink", 0, None, False),  # where an older version's lock went on its way out
]


def regular_files(top):
    """The regular files under top (no link, no socket) with their bytes, but for the empty lock
    files that runs leave."""
    files = {}
    for name in files_under(top):
        path = os.path.join(top, name)
        if os.path.isfile(path) and not os.path.islink(path):
            data = open(path, "rb").read()
            if data or os.path.basename(name) != ".quillmere-lock":
                files[name] = data
    return files


def plant(at, kind, secret, nowhere):
    if os.path.lexists(at):
        os.remove(at)
    if kind == "symlink":
        os.symlink(secret, at)
    elif kind == "dangling":
        os.symlink(nowhere, at)
    elif kind == "socket":
        # Bound by its name in its directory: a socket's path has to be short.
        here = os.getcwd()
        os.chdir(os.path.dirname(at))
        try:
            socket.socket(socket.AF_UNIX).bind(os.path.basename(at))
        finally:
            os.chdir(here)
    else:
        os.link(secret, at)


def run_links(wine, args):
    """Every planted link of LINK_CASES on a copy of the sample BBS, the run bulletins in OUT."""
    needs_clock(wine, args)
    failures = []
    when = "2026-12-22 06:00:00"
    for at, kind, status, message, up_front in LINK_CASES:
        case = os.path.join(args.work, "links")
        shutil.rmtree(case, ignore_errors=True)
        bbs = os.path.join(case, "bbs")
        shutil.copytree(os.path.join(args.source, "examples", "sample-bbs"), bbs)
        os.makedirs(os.path.join(bbs, "OUT"))
        # The statistics of a run before, so that NLYEAR.26 and NLMONTH.26 are there to be linked.
        shutil.copytree(os.path.join(args.source, "tests", "golden", "ordinary-day", "expected", "NETLOG"),
                        os.path.join(bbs, "NETLOG"), dirs_exist_ok=True)
        # A file only root may read (the runs are root's where the tests run as root), and a name in
        # a directory of its own that no run may make.
        secret = os.path.join(case, "secret")
        with open(secret, "wb") as f:
            f.write(b"root's own, not for the statistics\r\n")
        os.chmod(secret, 0o600)
        os.makedirs(os.path.join(case, "private"))
        nowhere = os.path.join(case, "private", "made")
        plant(os.path.join(bbs, at), kind, secret, nowhere)
        before = regular_files(bbs)
        got, output = wine.run(args.exe, ["/POUT\\", "/L"], cwd=bbs, date_time=when)
        label = f"{at} a {kind}"
        text = output.decode(errors="replace")
        if got != status:
            failures.append(f"{label}: exit {got}, expected {status}: {text.strip()}")
        elif message is not None and message not in text:
            failures.append(f"{label}: the message is not \"{message} ...\" but {text.strip()!r}")
        if not os.path.exists(secret):
            failures.append(f"{label}: what the link leads to was deleted")
        elif open(secret, "rb").read() != b"root's own, not for the statistics\r\n":
            failures.append(f"{label}: what the link leads to was written")
        if os.listdir(os.path.join(case, "private")):
            failures.append(f"{label}: a file was made through the link")
        if not os.path.lexists(os.path.join(bbs, at)):
            failures.append(f"{label}: the link was deleted")
        if up_front:
            after = regular_files(bbs)
            if after != before:
                changed = sorted(set(after.items()) ^ set(before.items()))
                failures.append(f"{label}: the run changed {[name for name, _ in changed]}")
        secret_number = os.stat(secret).st_ino if os.path.exists(secret) else None
        for name, data in regular_files(bbs).items():
            path = os.path.join(bbs, name)
            if os.stat(path).st_ino != secret_number and b"root's own" in data:
                failures.append(f"{label}: what the link leads to was copied into {name}")
        print(f"{label}: exit {got}{', ' + text.strip() if text.strip() else ''}")
    for failure in failures:
        print("FAILED: " + failure)
    print(f"{len(LINK_CASES)} planted links, {len(failures)} failures")
    return 1 if failures else 0


def run_save(wine, args):
    """Read-only statistics files, and a commit record in the program's form planted with its
    temporary, naming the yearly file in lower case: the run replaces the read-only files, which
    stay read-only, completes the record over NLYEAR.26 without a second file beside it, and each
    leaves NETLOG holding what a run on writable files without a record leaves."""
    needs_clock(wine, args)
    when = "2026-12-22 06:00:00"
    top = os.path.join(args.work, "save")
    shutil.rmtree(top, ignore_errors=True)
    base = os.path.join(top, "base")
    shutil.copytree(os.path.join(args.source, "examples", "sample-bbs"), base)
    got, output = wine.run(args.exe, [], cwd=base, date_time=when)
    if got != 0:
        print(f"FAILED: the first run: exit {got}, {output!r}")
        return 1
    with open(os.path.join(base, "GFILES", "NETDAT0.LOG"), "ab") as f:
        f.write(b"=12/22/26 05:00:00 To  3021   Sent:    5k, Recd    7k\r\n\r\n")
    shutil.copytree(base, os.path.join(top, "twin"))
    wine.run(args.exe, [], cwd=os.path.join(top, "twin"), date_time=when)
    expected = regular_files(os.path.join(top, "twin", "NETLOG"))

    def read_only(netlog):
        for name in ("NLMONTH.26", "NLYEAR.26"):
            os.chmod(os.path.join(netlog, name), 0o444)

    def record_in_lower_case(netlog):
        shutil.copy(os.path.join(netlog, "NLYEAR.26"), os.path.join(netlog, ".nlyear.26.Pl4nt3"))
        with open(os.path.join(netlog, ".quillmere-commit"), "wb") as f:
            f.write(b"quillmere commit\nnlyear.26 .nlyear.26.Pl4nt3\nend\n")

    failures = []
    for label, plant in (("read-only statistics files", read_only), ("a record naming nlyear.26", record_in_lower_case)):
        bbs = os.path.join(top, plant.__name__)
        shutil.copytree(base, bbs)
        netlog = os.path.join(bbs, "NETLOG")
        plant(netlog)
        got, output = wine.run(args.exe, [], cwd=bbs, date_time=when)
        left = regular_files(netlog)
        if got != 0 or output:
            failures.append(f"{label}: exit {got}, {output!r}")
        elif left != expected:
            differ = sorted(n for n in set(left) | set(expected) if left.get(n) != expected.get(n))
            failures.append(f"{label}: NETLOG differs from a run's on writable files in {differ}")
        if plant is read_only:
            writable = [name for name in ("NLMONTH.26", "NLYEAR.26")
                        if os.stat(os.path.join(netlog, name)).st_mode & 0o222]
            if writable:
                failures.append(f"{label}: {writable} no longer read-only")
        print(f"{label}: exit {got}, NETLOG holds {sorted(left)}")
    for failure in failures:
        print("FAILED: " + failure)
    print(f"2 saves, {len(failures)} failures")
    return 1 if failures else 0


def connection_log(date, nodes, last_minute):
    """A NETDAT log of one day: a connection with each node, the last at last_minute past midnight."""
    lines = [f"WWIV network log for {date}", ""]
    for k, node in enumerate(nodes):
        minute = last_minute - (len(nodes) - 1 - k) * (last_minute // len(nodes))
        lines += [f"={date} {minute // 60:02d}:{minute % 60:02d}:{k % 60:02d} To {node:5d}   Sent: {k % 400:4d}k, "
                  f"Recd {(k * 7) % 900:4d}k", f" CPS :      {1200 + k % 1700}", " TIME online  :        3.1",
                  f"!  TOTAL       {k % 60}", f"!  LOCAL        {k % 10}", ""]
    return "\r\n".join(lines).encode("ascii")


def two_bbs_on_one_netlog(top, source):
    """Two BBS directories, a and b, whose NETLOG is one (b's a link to a's), with logs of the same
    day for different nodes, a's ending before b's: one run after the other gives statistics that
    show their order, and a run that lost the other's update shows as neither order."""
    for name, first, last_minute in (("a", 1000, 20 * 60), ("b", 2000, 21 * 60)):
        bbs = os.path.join(top, name)
        os.makedirs(os.path.join(bbs, "GFILES"))
        os.makedirs(os.path.join(bbs, "DATA"))
        shutil.copy(os.path.join(source, "examples", "sample-bbs", "CHAIN.TXT"), bbs)
        nodes = list(range(first, first + 300))
        with open(os.path.join(bbs, "DATA", "CALLOUT.NET"), "wb") as f:
            f.write(b"".join(b"@%d\r\n" % node for node in nodes[:50]))
        with open(os.path.join(bbs, "GFILES", "NETDAT1.LOG"), "wb") as f:
            f.write(connection_log("12/21/26", nodes * 20, last_minute))
    os.makedirs(os.path.join(top, "a", "NETLOG"))
    shutil.copy(os.path.join(source, "examples", "sample-bbs", "NETLOG", "NETLOG.CFG"), os.path.join(top, "a", "NETLOG"))
    os.symlink("../a/NETLOG", os.path.join(top, "b", "NETLOG"))


def netlog_of(top):
    netlog = os.path.join(top, "a", "NETLOG")
    return {name: open(os.path.join(netlog, name), "rb").read() for name in sorted(os.listdir(netlog))}


def lock_is_held(path):
    """True when another process holds the lock of a run on the lock file (an fcntl lock on its
    first byte, as both programs take it): asked of the system, not taken."""
    try:
        fd = os.open(path, os.O_RDWR | os.O_NOFOLLOW)
    except OSError:
        return False
    try:
        # struct flock: type, whence, start, length, process.
        answer = fcntl.fcntl(fd, fcntl.F_OFD_GETLK, struct.pack("hhxxxxqqixxxx", fcntl.F_WRLCK, 0, 0, 1, 0))
        return struct.unpack("hhxxxxqqixxxx", answer)[0] != fcntl.F_UNLCK
    finally:
        os.close(fd)


def run_together(wine, args):
    """The Linux program in one BBS directory and quillmere.exe in the other, both on one NETLOG."""
    needs_clock(wine, args)
    when = "2026-12-22 06:00:00"
    dated = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "FAKETIME")}
    dated.update(LD_PRELOAD=args.faketime or "", FAKETIME="@" + when, FAKETIME_DONT_FAKE_MONOTONIC="1")

    def linux(bbs):
        return subprocess.Popen([args.linux], cwd=bbs, env=dated, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    def windows(bbs):
        return wine.start(args.exe, [], bbs, when)

    def finish(process, who, label, failures):
        output, _ = process.communicate(timeout=120)
        output = b"".join(line for line in output.splitlines(keepends=True) if not line.startswith(b"libfaketime:"))
        if process.returncode != 0 or output:
            failures.append(f"{label}: {who}: exit {process.returncode}, {output!r}")

    orders = {}
    for earlier, later in (("a", "b"), ("b", "a")):
        top = os.path.join(args.work, "together", earlier + later)
        shutil.rmtree(top, ignore_errors=True)
        two_bbs_on_one_netlog(top, args.source)
        for name in (earlier, later):
            alone = []
            finish(linux(os.path.join(top, name)), "the Linux program alone", name, alone)
            if alone:
                print("FAILED: " + alone[0])
                return 1
        orders[earlier + later] = netlog_of(top)
    if orders["ab"] == orders["ba"]:
        print("FAILED: the order of the two runs does not show in the statistics")
        return 1
    failures = []

    # One run stopped while it holds the lock (SIGSTOP, the lock asked of the system before and
    # after), then the other started: the other must wait for it, and go on once it goes on.
    for holder, holder_start, waiter, waiter_start in (("the Linux program", linux, "quillmere.exe", windows),
                                                       ("quillmere.exe", windows, "the Linux program", linux)):
        label = f"{holder} holding the lock"
        top = os.path.join(args.work, "together", "held")
        stopped = None
        for attempt in range(50):
            shutil.rmtree(top, ignore_errors=True)
            two_bbs_on_one_netlog(top, args.source)
            lock = os.path.join(top, "a", "NETLOG", ".quillmere-lock")
            process = holder_start(os.path.join(top, "a"))
            while process.poll() is None and not lock_is_held(lock):
                time.sleep(0.0005)
            if process.poll() is None:
                os.kill(process.pid, signal.SIGSTOP)
                if lock_is_held(lock):
                    stopped = process
                    break
                os.kill(process.pid, signal.SIGCONT)
            process.communicate(timeout=120)
        if stopped is None:
            failures.append(f"{label}: never caught holding it in 50 runs")
            continue
        other = waiter_start(os.path.join(top, "b"))
        time.sleep(1.5)
        if other.poll() is not None:
            failures.append(f"{label}: {waiter} did not wait for it (exit {other.returncode})")
        os.kill(stopped.pid, signal.SIGCONT)
        finish(stopped, holder, label, failures)
        finish(other, waiter, label, failures)
        if netlog_of(top) != orders["ab"]:
            failures.append(f"{label}: the statistics are not those of {holder} and then {waiter}")
        print(f"{label}: {waiter} waited, then both ended")

    # Both at once, the Windows run in a one round and in b the next; the Linux run starts 10 ms
    # later each round, so that the two meet at many points of the Windows run's start and work.
    rounds = 20
    for round_number in range(rounds):
        label = f"round {round_number}"
        top = os.path.join(args.work, "together", f"round{round_number}")
        shutil.rmtree(top, ignore_errors=True)
        two_bbs_on_one_netlog(top, args.source)
        windows_in, linux_in = ("a", "b") if round_number % 2 == 0 else ("b", "a")
        first = windows(os.path.join(top, windows_in))
        time.sleep(0.01 * round_number)
        second = linux(os.path.join(top, linux_in))
        finish(first, "quillmere.exe", label, failures)
        finish(second, "the Linux program", label, failures)
        if netlog_of(top) not in (orders["ab"], orders["ba"]):
            failures.append(f"{label}: the statistics are not those of one run after the other")
    for failure in failures:
        print("FAILED: " + failure)
    print(f"each program stopped holding the lock, and {rounds} rounds of both at once: {len(failures)} failures")
    return 1 if failures else 0


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--wine", help="the wine loader")
    parser.add_argument("--prefix", help="the wine prefix to use")
    parser.add_argument("mode", choices=["prepare", "stop", "run", "unit", "golden", "links", "save", "together"])
    parser.add_argument("exe", nargs="?", help="the Windows program (prepare: one whose word size the prefix serves)")
    parser.add_argument("--source", help="the source tree")
    parser.add_argument("--faketime", help="libfaketime of the build machine, for 64-bit programs")
    parser.add_argument("--work", help="scratch directory")
    parser.add_argument("--linux", help="the Linux program (together)")
    # What follows the program of run and unit is the program's own, --help and all.
    argv = sys.argv[1:]
    rest = []
    for at, word in enumerate(argv):
        if word in ("run", "unit") and at + 1 < len(argv):
            argv, rest = argv[:at + 2], argv[at + 2:]
            break
    args = parser.parse_args(argv)
    args.prefix = os.path.abspath(args.prefix) if args.prefix else None
    args.exe = os.path.abspath(args.exe) if args.exe else None
    ARGS = args
    wine = Wine(args.wine, args.prefix, args.faketime)
    if args.mode == "prepare":
        return prepare(wine, program_bits(args.exe) if args.exe else 64)
    if args.mode == "stop":
        return stop(wine)
    skip_without_wine(wine)
    if args.mode in ("run", "unit"):
        return subprocess.run(wine.command(args.exe, rest), env=wine.environment()).returncode
    return {"golden": run_golden, "links": run_links, "save": run_save, "together": run_together}[args.mode](wine, args)


ARGS = None

if __name__ == "__main__":
    sys.exit(main())

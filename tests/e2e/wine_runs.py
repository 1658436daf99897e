#!/usr/bin/env python3
"""The Windows programs under wine, for the tests of the cross-built Windows build.

  wine_runs.py --wine WINE --prefix DIR unit TESTS.EXE [gtest arguments]
      runs the unit tests in one start of wine;
  wine_runs.py --wine WINE --prefix DIR golden QUILLMERE.EXE --source TREE --faketime LIB --work DIR
      runs quillmere.exe through every case of tests/golden and compares every file it must leave
      with the expected bytes, once in a directory that wine sees as Z:\\... with the BBS's
      directories relative, as the cases give them, and once under C:\\ with CHAIN.TXT naming them
      by drive letter (a WWIV 5 case's config.json or config.dat and its networks naming them so);
      then the bundled sample BBS with /P and CHAIN.TXT naming C:\\ paths.

The date of each run is set as for the POSIX program: libfaketime preloaded into wine, whose clock
is the Linux one. Exit 77 (skipped) with the reason printed when wine cannot start.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys

SKIP = 77


def wine_environment(args, date_time=None):
    env = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "FAKETIME")}
    env["WINEPREFIX"] = args.prefix
    env["WINEDEBUG"] = "-all"
    # No window system: wine's console programs need none, and a dialog must never wait for one.
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="  # no offer to install .NET or Gecko
    if date_time:
        env["LD_PRELOAD"] = args.faketime
        env["FAKETIME"] = "@" + date_time
        env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1"
    return env


def prepare_wine(args):
    """Creates or updates the wine prefix, so that its messages stay out of the runs' output."""
    if not args.wine or not os.path.exists(args.wine):
        print(f"skipped: wine is not installed (looked for {args.wine!r}; install wine and wine64)")
        sys.exit(SKIP)
    os.makedirs(args.prefix, exist_ok=True)
    try:
        started = subprocess.run([args.wine, "wineboot", "-u"], env=wine_environment(args),
                                 stdin=subprocess.DEVNULL, capture_output=True, timeout=180)
    except (OSError, subprocess.TimeoutExpired) as error:
        print(f"skipped: wine cannot start: {error}")
        sys.exit(SKIP)
    if started.returncode != 0:
        print(f"skipped: wine cannot start (wineboot exit {started.returncode}): "
              f"{started.stderr.decode(errors='replace').strip()}")
        sys.exit(SKIP)
    # Without 32-bit wine the prefix's update never completes and would be tried again, with its
    # messages, at every start: once made, the prefix stays as it is.
    with open(os.path.join(args.prefix, ".update-timestamp"), "w") as f:
        f.write("disable\n")


def run_unit(args, rest):
    prepare_wine(args)
    run = subprocess.run([args.wine, args.exe] + rest, env=wine_environment(args), stdin=subprocess.DEVNULL)
    return run.returncode


def windows_path(unix_path):
    """The path as wine's drive Z: (the Linux root) shows it, or C: when it lies in the prefix."""
    unix_path = os.path.abspath(unix_path)
    drive_c = os.path.join(os.path.abspath(ARGS.prefix), "drive_c")
    if unix_path == drive_c or unix_path.startswith(drive_c + os.sep):
        return "C:" + unix_path[len(drive_c):].replace("/", "\\") + ("\\" if unix_path == drive_c else "")
    return "Z:" + unix_path.replace("/", "\\")


def run_quillmere(args, bbs, tail, when):
    run = subprocess.run([args.wine, args.exe] + tail.split(), cwd=bbs, env=wine_environment(args, when),
                         stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    # libfaketime's own complaint about a shared-memory segment a killed process left is not ours.
    err = b"".join(line for line in run.stderr.splitlines(keepends=True) if not line.startswith(b"libfaketime:"))
    return run.returncode, run.stdout + err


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


def golden_case(args, case, bbs, drive_paths, failures):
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
        status, output = run_quillmere(args, bbs, tail, when)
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
    written = ["NETLOG/" + n for n in files_under(os.path.join(bbs, "NETLOG")) if n != "NETLOG.CFG"]
    if written != expected:
        failures.append(f"{label}: NETLOG holds {written}, expected {expected}")
    for name in expected:
        compared += 1
        if not same_bytes(os.path.join(cases, "expected", name), os.path.join(bbs, name)):
            failures.append(f"{label}: {name} differs from the expected bytes")
        else:
            print(f"same bytes: {label} {name}")
    return compared


def sample_bbs(args, bbs, failures):
    """The bundled sample BBS with its directories and /P by drive letter: the bulletins go to /P."""
    shutil.rmtree(bbs, ignore_errors=True)
    shutil.copytree(os.path.join(args.source, "examples", "sample-bbs"), bbs)
    point_chain_at(bbs)
    out = os.path.join(bbs, "OUT")
    os.makedirs(out)
    status, output = run_quillmere(args, bbs, f"/P{windows_path(out)}\\ /L /N3021", "2026-12-22 06:00:00")
    if status != 0 or output:
        failures.append(f"sample BBS: exit {status}, output {output!r}")
        return
    bulletins = files_under(out)
    if "DAYSTAT.DOC" not in bulletins or os.listdir(os.path.join(bbs, "NETLOG")) == []:
        failures.append(f"sample BBS: /P holds {bulletins}")
    with open(os.path.join(out, "DAYSTAT.DOC"), "rb") as f:
        text = f.read()
    if b"Statistics for 12-22-2026" not in text or not text.endswith(b"\r\n"):
        failures.append("sample BBS: DAYSTAT.DOC lacks the day's heading or its CR LF line ends")
    print(f"sample BBS: {', '.join(bulletins)} written to {windows_path(out)}")


def run_golden(args):
    if not args.faketime or not os.path.exists(args.faketime):
        print(f"skipped: libfaketime not found ({args.faketime!r}; install the faketime package)")
        return SKIP
    prepare_wine(args)
    cases = sorted(d for d in os.listdir(os.path.join(args.source, "tests", "golden"))
                   if os.path.isdir(os.path.join(args.source, "tests", "golden", d)))
    failures = []
    compared = 0
    drive_c = os.path.join(args.prefix, "drive_c", "quillmere-golden")
    for case in cases:
        compared += golden_case(args, case, os.path.join(args.work, case), False, failures)
        compared += golden_case(args, case, os.path.join(drive_c, case), True, failures)
    sample_bbs(args, os.path.join(drive_c, "sample-bbs"), failures)
    for failure in failures:
        print("FAILED: " + failure)
    print(f"{len(cases)} golden cases, {compared} files compared, {len(failures)} failures")
    return 1 if failures or compared == 0 else 0


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--wine", help="the wine loader")
    parser.add_argument("--prefix", help="the wine prefix to use")
    parser.add_argument("mode", choices=["unit", "golden"])
    parser.add_argument("exe")
    parser.add_argument("--source", help="the source tree (golden)")
    parser.add_argument("--faketime", help="libfaketime of the build machine (golden)")
    parser.add_argument("--work", help="scratch directory (golden)")
    args, rest = parser.parse_known_args()
    args.prefix = os.path.abspath(args.prefix) if args.prefix else None
    ARGS = args
    if args.mode == "unit":
        return run_unit(args, rest)
    return run_golden(args)


ARGS = None

if __name__ == "__main__":
    sys.exit(main())

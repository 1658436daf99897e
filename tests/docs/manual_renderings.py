#!/usr/bin/env python3
"""The manual pages as a sysop reads them: in a terminal, piped to a file, and as the Windows ZIP's
plain text. In none of them is a word hyphenated or broken after a hyphen of its own at a line's
end (NET- / LOG reads as two names), and no placeholder runs into the file name beside it
(<gfilesdir>/net.log, not gfilesdirnet.log once the fonts are gone).

  manual_renderings.py --source TREE --cmake CMAKE --work DIR

Skips (77) where groff is missing; the pipe's rendering is checked where man is installed.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

SKIP = 77
PAGES = ["quillmere", "qmview", "qmstat"]
# Terminals of many widths: a break that lands on a hyphen at one width may not at another.
WIDTHS = [60, 65, 70, 72, 74, 76, 78, 80, 90, 100, 120]


def plain(text):
    """grotty's overstrikes (x backspace x, _ backspace x) taken away."""
    return re.sub(r".\x08", "", text)


def broken_words(text, where, failures):
    for number, line in enumerate(text.splitlines(), 1):
        if "\u2010" in line:
            failures.append(f"{where} line {number}: a hyphenated word: {line.strip()!r}")
        elif re.search(r"\w-$", line.rstrip()):
            failures.append(f"{where} line {number}: a word broken after its hyphen: {line.strip()!r}")


def run(command, env=None):
    return subprocess.run(command, capture_output=True, env=env, check=True).stdout.decode("utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--source", required=True)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    groff = shutil.which("groff")
    if not groff:
        print("skipped: groff is not installed (groff-base)")
        return SKIP
    man = shutil.which("man")
    os.makedirs(args.work, exist_ok=True)
    failures = []
    for page in PAGES:
        source = os.path.join(args.source, "docs", page + ".1")
        # The ZIP's text, made as the package makes it.
        text_file = os.path.join(args.work, page.upper() + ".TXT")
        subprocess.run([args.cmake, "-DGROFF=" + groff, "-DPAGE=" + source, "-DOUT=" + text_file, "-P",
                        os.path.join(args.source, "cmake", "manual_text.cmake")], check=True)
        with open(text_file, "rb") as f:
            text = f.read().decode("ascii").replace("\r\n", "\n")
        broken_words(text, page.upper() + ".TXT", failures)
        for number, line in enumerate(text.splitlines(), 1):
            # A placeholder stands apart from what follows it: "<gfilesdir>/net.log" or
            # "N<node>.<yy>", never "<gfilesdir>net.log" or "<directory>.quillmere-lock".
            for run_in in re.finditer(r"<[^<>\s]+>\.?[A-Za-z0-9]", line):
                failures.append(f"{page.upper()}.TXT line {number}: {run_in.group(0)!r} runs a placeholder into "
                                f"a name: {line.strip()!r}")
        # A terminal's rendering, at many widths.
        for width in WIDTHS:
            shown = plain(run([groff, "-man", "-Tutf8", "-P-c", f"-rLL={width}n", source]))
            broken_words(shown, f"{page}(1) at {width} columns", failures)
        # Piped to a file or another program, man takes the fonts away: the words must be those of
        # the ZIP's text without its brackets.
        if man:
            env = dict(os.environ, LC_ALL="C", MANWIDTH="80", MANPAGER="cat", PAGER="cat")
            env.pop("MAN_KEEP_FORMATTING", None)
            piped = run([man, "-l", source], env)
            broken_words(piped, f"man {page} | cat", failures)
            bare = re.sub(r"<([^<>\s]+)>", r"\1", text)
            if piped.split() != bare.split():
                words = list(zip(piped.split(), bare.split()))
                first = next((i for i, (a, b) in enumerate(words) if a != b), len(words))
                failures.append(f"man {page} | cat: its words part from the ZIP's text at word {first}: "
                                f"{piped.split()[first:first + 4]} against {bare.split()[first:first + 4]}")
    for failure in failures:
        print("FAIL", failure)
    if failures:
        return 1
    print("no word hyphenated and no placeholder run into a name in", ", ".join(p + "(1)" for p in PAGES),
          "in the terminal, the pipe" if man else "in the terminal", "and the ZIP's text")
    return 0


if __name__ == "__main__":
    sys.exit(main())

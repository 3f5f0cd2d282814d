#!/usr/bin/env python3
"""Checks the man pages of the three programs.

check-man-pages.py MAN_DIR QV27K QV27K_MANAGER QV27K_SIM

- each page renders with `man --warnings -l` at 80 columns with nothing on
  stderr (groff's warnings about the page's roff);
- every command `qv27k --help` lists has its entry under COMMANDS in
  qv27k.1, and every long option the programs' --help texts name (for qv27k
  also each command's own --help) is in the program's page, so a new
  command or option cannot be left out of it.

Exit status 0 when all holds, 1 with the findings on stderr, 77 when man is
not installed.
"""

import os
import re
import shutil
import subprocess
import sys

findings = []


def help_text(program, *args):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    run = subprocess.run([program, *args, "--help"], capture_output=True, text=True, env=env, timeout=30)
    if run.returncode != 0:
        findings.append(f"{os.path.basename(program)} {' '.join(args)} --help: exit status {run.returncode}")
    return run.stdout


def long_options(text):
    return set(re.findall(r"(?<![\w-])--[a-z][a-z-]*[a-z]", text))


def page_source(path):
    """The page's roff with its escapes for '-' and fonts taken out."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("\\-", "-").replace("\\%", "").replace("\\&", "")
    return re.sub(r"\\f[BIRP]", "", text)


def check_rendering(path):
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
    run = subprocess.run(["man", "--warnings", "-l", path], capture_output=True, text=True, env=env, timeout=60)
    if run.returncode != 0 or run.stderr.strip():
        findings.append(f"{os.path.basename(path)}: man --warnings: exit status {run.returncode}\n{run.stderr.strip()}")
    elif "NAME" not in run.stdout or "SYNOPSIS" not in run.stdout:
        findings.append(f"{os.path.basename(path)}: renders without NAME or SYNOPSIS")


def check_options(page, source, options, what):
    for option in sorted(options):
        if not re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", source):
            findings.append(f"{page}: {option} ({what}) is missing")


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    if not shutil.which("man"):
        print("man is not installed", file=sys.stderr)
        return 77
    man_dir, qv27k, manager, sim = sys.argv[1:]
    pages = {name: os.path.join(man_dir, name + ".1") for name in ("qv27k", "qv27k-manager", "qv27k-sim")}
    for path in pages.values():
        check_rendering(path)

    source = page_source(pages["qv27k"])
    top = help_text(qv27k)
    block = re.search(r"^Commands:\n(.*?)\n\n", top, re.S | re.M)
    commands = re.findall(r"^  ([a-z][a-z-]*)", block.group(1), re.M) if block else []
    if not commands:
        findings.append("qv27k --help lists no commands")
    section = re.search(r"^\.SH COMMANDS\n(.*?)^\.SH ", source, re.S | re.M)
    section = section.group(1) if section else ""
    for command in commands:
        if not re.search(r'^(?:\.B[IR]?\s+)?"?' + re.escape(command) + r"\b", section, re.M):
            findings.append(f"qv27k.1: the command {command} has no entry under COMMANDS")
    check_options("qv27k.1", source, long_options(top), "qv27k --help")
    for command in commands:
        check_options("qv27k.1", source, long_options(help_text(qv27k, command)), f"qv27k {command} --help")

    check_options("qv27k-manager.1", page_source(pages["qv27k-manager"]), long_options(help_text(manager)),
                  "qv27k-manager --help")
    check_options("qv27k-sim.1", page_source(pages["qv27k-sim"]), long_options(help_text(sim)), "qv27k-sim --help")

    for finding in findings:
        print(finding, file=sys.stderr)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks the shipped systemd units of the nightly collection.

check-systemd-units.py UNIT_DIR QV27K_BINARY

- systemd-analyze --user verify accepts the timer and the service, with
  ExecStart pointed at QV27K_BINARY (verify wants the program to exist); any
  warning fails the check, since systemd only warns about a misspelt key and
  then ignores it;
- the timer fires every night at 23:30, catches up after a night switched
  off, and starts the shipped service;
- the service's command line, filled from collect.env.example and from the
  variants a user may write there, gives qv27k the arguments meant;
- nothing in the service hides the serial ports from qv27k.

Exit status 0 when all holds, 1 with the findings on stderr, 77 when
systemd-analyze is not installed.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

SHIPPED_BINARY = "/usr/bin/qv27k"
TIMER = "qv27k-collect.timer"
SERVICE = "qv27k-collect.service"
ENV_EXAMPLE = "collect.env.example"

findings = []


def fail(text):
    findings.append(text)


def read_unit(path):
    """The unit's settings as {(section, key): [values]}."""
    settings = {}
    section = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line[0] in "#;":
                continue
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1]
                continue
            key, _, value = line.partition("=")
            settings.setdefault((section, key.strip()), []).append(value.strip())
    return settings


def one(settings, section, key, unit):
    values = settings.get((section, key), [])
    if len(values) != 1:
        fail(f"{unit}: expected one [{section}] {key}=, found {len(values)}")
        return ""
    return values[0]


def read_env_value(raw):
    """A value of an environment file, unquoted the way systemd does it."""
    raw = raw.strip()
    if len(raw) >= 2 and raw[0] == raw[-1] == "'":
        return raw[1:-1]
    if len(raw) >= 2 and raw[0] == raw[-1] == '"':
        return re.sub(r'\\([\\"`$])', r"\1", raw[1:-1])
    return re.sub(r"\\(.)", r"\1", raw)


def read_env_file(path):
    """The assignments of an environment file, and those of its commented
    examples ('#   NAME=...')."""
    values, examples = {}, []
    with open(path, encoding="utf-8") as f:
        for line in f:
            stripped = line.strip()
            example = re.match(r"#\s+([A-Z0-9_]+)=(.*)$", stripped)
            if example:
                examples.append((example.group(1), read_env_value(example.group(2))))
                continue
            if not stripped or stripped[0] in "#;" or "=" not in stripped:
                continue
            name, _, value = stripped.partition("=")
            values[name.strip()] = read_env_value(value)
    return values, examples


def expand_command(command, env):
    """systemd's expansion of a command line: ${NAME} within a word keeps the
    word whole, $NAME as a word of its own splits (quotes respected) and
    vanishes when empty."""
    argv = []
    for word in shlex.split(command):
        alone = re.fullmatch(r"\$([A-Za-z_][A-Za-z0-9_]*)", word)
        if alone:
            argv.extend(shlex.split(env.get(alone.group(1), "")))
        else:
            argv.append(re.sub(r"\$\{([A-Za-z_][A-Za-z0-9_]*)\}", lambda m: env.get(m.group(1), ""), word))
    return argv


def run(argv, **kwargs):
    return subprocess.run(argv, capture_output=True, text=True, timeout=60, **kwargs)


def check_verify(unit_dir, binary):
    with tempfile.TemporaryDirectory() as work:
        units = os.path.join(work, "units")
        runtime = os.path.join(work, "runtime")
        os.makedirs(units)
        os.makedirs(runtime, mode=0o700)
        for name in (TIMER, SERVICE):
            with open(os.path.join(unit_dir, name), encoding="utf-8") as f:
                text = f.read()
            if name == SERVICE:
                if f"ExecStart={SHIPPED_BINARY} " not in text:
                    fail(f"{SERVICE}: ExecStart= does not start {SHIPPED_BINARY}")
                text = text.replace(f"ExecStart={SHIPPED_BINARY} ", f"ExecStart={binary} ")
            with open(os.path.join(units, name), "w", encoding="utf-8") as f:
                f.write(text)
        # A user manager needs a runtime folder even for an offline verify;
        # no manager runs here.
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=work, SYSTEMD_LOG_LEVEL="notice")
        result = run(["systemd-analyze", "--user", "--man=no", "verify",
                      os.path.join(units, TIMER), os.path.join(units, SERVICE)], env=env, cwd=work)
        said = (result.stdout + result.stderr).strip()
        if result.returncode != 0 or said:
            fail(f"systemd-analyze verify (exit status {result.returncode}):\n{said}")


def check_timer(unit_dir):
    timer = read_unit(os.path.join(unit_dir, TIMER))
    calendar = one(timer, "Timer", "OnCalendar", TIMER)
    result = run(["systemd-analyze", "calendar", "--iterations=2", calendar], env=dict(os.environ, TZ="UTC"))
    normalized = re.search(r"Normalized form: (.*)", result.stdout)
    elapses = re.findall(r"(?:Next elapse|Iter\. #2): \w+ \d{4}-\d\d-\d\d (\d\d:\d\d:\d\d)", result.stdout)
    if result.returncode != 0 or not normalized or normalized.group(1).strip() != "*-*-* 23:30:00":
        fail(f"{TIMER}: OnCalendar={calendar} is not every day at 23:30:\n{result.stdout}{result.stderr}")
    elif elapses != ["23:30:00", "23:30:00"]:
        fail(f"{TIMER}: OnCalendar={calendar} does not elapse at 23:30 each night: {elapses}")
    if one(timer, "Timer", "Persistent", TIMER) not in ("true", "yes", "1", "on"):
        fail(f"{TIMER}: Persistent= is off, so a PC off at 23:30 never collects that night")
    if one(timer, "Timer", "Unit", TIMER) != SERVICE:
        fail(f"{TIMER}: Unit= does not name {SERVICE}")
    if one(timer, "Install", "WantedBy", TIMER) != "timers.target":
        fail(f"{TIMER}: enable would not start it with the user's timers (WantedBy=timers.target)")


def check_service(unit_dir):
    service = read_unit(os.path.join(unit_dir, SERVICE))
    if one(service, "Service", "Type", SERVICE) != "oneshot":
        fail(f"{SERVICE}: Type= is not oneshot")
    timeout = one(service, "Service", "TimeoutStartSec", SERVICE)
    result = run(["systemd-analyze", "timespan", timeout])
    micros = re.search(r"μs: (\d+)", result.stdout)
    if not micros or int(micros.group(1)) < 3600 * 10**6:
        fail(f"{SERVICE}: TimeoutStartSec={timeout} would stop a night of retries (under an hour)")
    # These settings hide /dev/ttyS* and /dev/ttyUSB*, or the dialout group.
    for key, harmless in (("PrivateDevices", ("no", "false", "0", "off")), ("DevicePolicy", ("auto",)),
                          ("DeviceAllow", ()), ("PrivateUsers", ("no", "false", "0", "off")),
                          ("User", ()), ("Group", ()), ("DynamicUser", ("no", "false", "0", "off"))):
        for value in service.get(("Service", key), []):
            if value not in harmless:
                fail(f"{SERVICE}: {key}={value} keeps qv27k from the serial port")

    env_file = one(service, "Service", "EnvironmentFile", SERVICE)
    if env_file != "%h/.config/qv27k/collect.env":
        fail(f"{SERVICE}: EnvironmentFile={env_file} is not the file the README and the example name")
    values, examples = read_env_file(os.path.join(unit_dir, ENV_EXAMPLE))
    commands = service.get(("Service", "ExecStartPre"), []) + service.get(("Service", "ExecStart"), [])
    used = set(re.findall(r"\$\{?([A-Za-z_][A-Za-z0-9_]*)", " ".join(c.replace("$$", "") for c in commands)))
    for name in sorted(used - set(values)):
        fail(f"{SERVICE} uses ${name}, which {ENV_EXAMPLE} does not set")
    for name, value in values.items():
        if name not in used:
            fail(f"{ENV_EXAMPLE} sets {name}, which {SERVICE} does not use")
    if not os.path.isabs(values.get("QV27K_PROGRAM_DIR", "")):
        fail(f"{ENV_EXAMPLE}: QV27K_PROGRAM_DIR is not an absolute folder")
    for name, value in examples:
        if name not in values:
            fail(f"{ENV_EXAMPLE}: the example sets {name}, which the service does not read")
        elif name == "QV27K_COLLECT_OPTIONS" and not shlex.split(value)[0].startswith("--"):
            fail(f"{ENV_EXAMPLE}: the example {value!r} does not split into qv27k options")

    start = one(service, "Service", "ExecStart", SERVICE)
    program = f"{SHIPPED_BINARY} collect"
    cases = (
        ("the example", values,
         [program, "--program-dir=/home/shop/qv27k", "--fleet", "/home/shop/shop.ini"]),
        ("one register, no options", {"QV27K_PROGRAM_DIR": "/home/shop/qv27k", "QV27K_COLLECT_OPTIONS": ""},
         [program, "--program-dir=/home/shop/qv27k"]),
        ("spaces in both paths", {"QV27K_PROGRAM_DIR": "/srv/Shop Main/qv27k",
                                  "QV27K_COLLECT_OPTIONS": "--fleet '/srv/Shop Main/shop.ini' --retries 5"},
         [program, "--program-dir=/srv/Shop Main/qv27k", "--fleet", "/srv/Shop Main/shop.ini", "--retries", "5"]),
    )
    for what, env, expected in cases:
        argv = expand_command(start, env)
        got = [" ".join(argv[:2])] + argv[2:]
        if got != expected:
            fail(f"{SERVICE}: ExecStart with {what} runs {got}, not {expected}")


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    unit_dir, binary = sys.argv[1], os.path.abspath(sys.argv[2])
    if not shutil.which("systemd-analyze"):
        print("systemd-analyze is not installed (Debian package systemd); skipped", file=sys.stderr)
        return 77
    if not os.access(binary, os.X_OK):
        print(f"{binary} is not built", file=sys.stderr)
        return 1
    check_verify(unit_dir, binary)
    check_timer(unit_dir)
    check_service(unit_dir)
    for finding in findings:
        print(finding, file=sys.stderr)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Builds the Debian package and checks it as a user would get it.

check-package.py build CPACK_CONFIG OUT_DIR
    Runs cpack with the build's CPackConfig.cmake into OUT_DIR (emptied
    first): OUT_DIR/qv27k_<version>_<arch>.deb.
check-package.py lintian OUT_DIR
    lintian finds no errors in the package (77 when lintian is missing).
check-package.py unpacked OUT_DIR VERSION
    Unpacks the package with dpkg-deb -x into a scratch folder and checks:
    its control fields and every shipped file in its place (the PNG icons
    at their sizes, the man pages gzipped, the version in the man pages and
    the metainfo); each unpacked program's --version and --help; the
    unpacked qv27k-sim --pty serving the unpacked `qv27k --port DEV test`
    run with HOME set to the scratch folder and XDG_DATA_HOME unset; and
    the program folder $HOME/.local/share/qv27k/Data made by that run.

Exit status 0 when all holds, 1 with the findings on stderr.
"""

import glob
import gzip
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time

findings = []


def fail(text):
    findings.append(text)


def run(args, timeout=60, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kwargs)


def the_package(out_dir):
    debs = glob.glob(os.path.join(out_dir, "qv27k_*.deb"))
    if len(debs) != 1:
        sys.exit(f"expected one qv27k_*.deb in {out_dir}, found {len(debs)} (did the build step run?)")
    return debs[0]


def build(cpack_config, out_dir):
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    made = run(["cpack", "-G", "DEB", "--config", cpack_config, "-B", out_dir], timeout=300)
    if made.returncode != 0:
        fail(f"cpack: exit status {made.returncode}\n{made.stdout}{made.stderr}")
        return
    print(the_package(out_dir))


def lintian(out_dir):
    if not shutil.which("lintian"):
        print("lintian is not installed", file=sys.stderr)
        return 77
    checked = run(["lintian", "--fail-on", "error", the_package(out_dir)], timeout=300)
    print(checked.stdout, end="")
    if checked.returncode != 0:
        fail(f"lintian: exit status {checked.returncode}\n{checked.stdout}{checked.stderr}")
    return None


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def check_layout(root, deb, version):
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    if os.path.basename(deb) != f"qv27k_{version}_{arch}.deb":
        fail(f"package file {os.path.basename(deb)}, expected qv27k_{version}_{arch}.deb")
    fields = {}
    for field in ("Package", "Version", "Depends", "Section", "Maintainer"):
        fields[field] = run(["dpkg-deb", "-f", deb, field]).stdout.strip()
    if fields["Package"] != "qv27k" or fields["Version"] != version:
        fail(f"control: Package {fields['Package']!r} Version {fields['Version']!r}, expected qv27k {version}")
    # The drivers Qt loads at run time, and one library found by shlibdeps.
    for needed in ("libqt6sql6-sqlite", "libqt6sql6-psql", "qt6-qpa-plugins", "libqt6core6"):
        if needed not in fields["Depends"]:
            fail(f"control: Depends lacks {needed}: {fields['Depends']}")

    usr = os.path.join(root, "usr")
    shipped = [
        "bin/qv27k", "bin/qv27k-manager", "bin/qv27k-sim",
        "share/qv27k/lang/qv27k-manager.LNG", "share/qv27k/lang/qv27k-manager.pl.LNG",
        "share/applications/qv27k-manager.desktop",
        "share/icons/hicolor/scalable/apps/qv27k-manager.svg",
        "share/metainfo/org.qv27k.Manager.metainfo.xml",
        "share/bash-completion/completions/qv27k",
        "lib/systemd/user/qv27k-collect.service", "lib/systemd/user/qv27k-collect.timer",
        "share/doc/qv27k/collect.env.example", "share/doc/qv27k/copyright", "share/doc/qv27k/changelog.gz",
    ]
    for path in shipped:
        if not os.path.isfile(os.path.join(usr, path)):
            fail(f"/usr/{path} is not in the package")
    for program in ("qv27k", "qv27k-manager", "qv27k-sim"):
        if not os.access(os.path.join(usr, "bin", program), os.X_OK):
            fail(f"/usr/bin/{program} is not executable")
    for size in (16, 32, 48, 64, 128, 256):
        path = os.path.join(usr, f"share/icons/hicolor/{size}x{size}/apps/qv27k-manager.png")
        if not os.path.isfile(path):
            fail(f"the {size}x{size} icon is not in the package")
        elif png_size(path) != (size, size):
            fail(f"the {size}x{size} icon is a PNG of {png_size(path)}")
    for page in ("qv27k", "qv27k-manager", "qv27k-sim"):
        path = os.path.join(usr, f"share/man/man1/{page}.1.gz")
        try:
            with gzip.open(path, "rt", encoding="utf-8") as f:
                head = f.readline()
            if not head.startswith(".TH") or f'"qv27k {version}"' not in head:
                fail(f"{page}.1.gz: its title line names another version: {head.strip()}")
        except OSError as e:
            fail(f"{page}.1.gz: {e}")
    metainfo = os.path.join(usr, "share/metainfo/org.qv27k.Manager.metainfo.xml")
    if os.path.isfile(metainfo):
        with open(metainfo, encoding="utf-8") as f:
            if f'<release version="{version}"' not in f.read():
                fail(f"the metainfo's releases do not start with version {version}")
    service = os.path.join(usr, "lib/systemd/user/qv27k-collect.service")
    if os.path.isfile(service):
        with open(service, encoding="utf-8") as f:
            if "ExecStart=/usr/bin/qv27k " not in f.read():
                fail("qv27k-collect.service does not start /usr/bin/qv27k")


def check_programs(bin_dir, version, env):
    for program in ("qv27k", "qv27k-manager", "qv27k-sim"):
        for option, expected in (("--version", version), ("--help", "Usage")):
            done = run([os.path.join(bin_dir, program), option], timeout=30, env=env)
            if done.returncode != 0 or expected not in done.stdout:
                fail(f"unpacked {program} {option}: exit status {done.returncode}, "
                     f"no \"{expected}\" in:\n{done.stdout}{done.stderr}")


def check_test_run(bin_dir, home, env):
    sim = subprocess.Popen([os.path.join(bin_dir, "qv27k-sim"), "--pty"], stdin=subprocess.PIPE,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    try:
        device = b""
        deadline = time.monotonic() + 10
        while not device.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([sim.stdout], [], [], 0.2)
            if ready:
                chunk = os.read(sim.stdout.fileno(), 256)
                if not chunk:
                    break
                device += chunk
        device = device.decode().split("\n")[0].strip()
        if not device:
            fail("unpacked qv27k-sim --pty printed no device within 10 s")
            return
        done = run([os.path.join(bin_dir, "qv27k"), "--port", device, "test"], timeout=60, env=env)
        if done.returncode != 0:
            fail(f"unpacked qv27k --port {device} test: exit status {done.returncode}\n{done.stdout}{done.stderr}")
    finally:
        sim.terminate()
        try:
            sim.wait(timeout=5)
        except subprocess.TimeoutExpired:
            sim.kill()
            sim.wait(timeout=5)
    data = os.path.join(home, ".local/share/qv27k/Data")
    if not os.path.isdir(data):
        fail(f"the unpacked qv27k made no program folder under HOME: {data} is missing")


def unpacked(out_dir, version):
    deb = the_package(out_dir)
    with tempfile.TemporaryDirectory(prefix="qv27k-deb-") as scratch:
        root = os.path.join(scratch, "root")
        home = os.path.join(scratch, "home")
        os.makedirs(home)
        extracted = run(["dpkg-deb", "-x", deb, root])
        if extracted.returncode != 0:
            fail(f"dpkg-deb -x: {extracted.stderr}")
            return
        check_layout(root, deb, version)
        env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="offscreen")
        env.pop("XDG_DATA_HOME", None)
        bin_dir = os.path.join(root, "usr/bin")
        check_programs(bin_dir, version, env)
        check_test_run(bin_dir, home, env)


def main():
    action, args = (sys.argv[1], sys.argv[2:]) if len(sys.argv) > 1 else ("", [])
    status = None
    if action == "build" and len(args) == 2:
        build(*args)
    elif action == "lintian" and len(args) == 1:
        status = lintian(*args)
    elif action == "unpacked" and len(args) == 2:
        unpacked(*args)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for finding in findings:
        print(finding, file=sys.stderr)
    if findings:
        return 1
    return status or 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3 -I
"""scripts/build-record on traces written by hand: which lines name a package
and which do not. Uses this machine's dpkg database, with packages every
Debian system that runs the check has.

usage: build_record_test.py <build-record>
"""
import os
import subprocess
import sys
import tempfile

EXEC = 'execve("{}", ["x"], 0x7ffd /* 3 vars */) = 0'
OPEN = 'openat(AT_FDCWD, "{}", O_RDONLY|O_CLOEXEC) = 3'


def in_hex(path):
    return "".join(f"\\x{byte:02x}" for byte in path.encode())


# (what, trace line, the package it must name, None when it must name none, or
# REFUSED when the record must not be made)
REFUSED = "refused"
CASES = [
    ("a program run by its /usr name, known to dpkg without /usr", EXEC.format("/usr/bin/tar"), "tar"),
    ("a library loaded by its /usr name", OPEN.format("/usr/lib/x86_64-linux-gnu/libz.so.1"), "zlib1g"),
    ("a path strace wrote in hex", OPEN.format(in_hex("/usr/bin/sed")), "sed"),
    ("a path through a link to another package's file", EXEC.format("/usr/bin/awk"), "mawk"),
    ("a file only written", 'openat(AT_FDCWD, "/usr/bin/gzip", O_WRONLY|O_CREAT, 0666) = 3', None),
    ("a folder", 'openat(AT_FDCWD, "/usr/share/doc/gzip", O_RDONLY|O_DIRECTORY) = 3', None),
    ("a relative path", 'openat(AT_FDCWD, "usr/bin/cmp", O_RDONLY) = 3', None),
    ("a path relative to a descriptor", 'openat(3, "/usr/bin/cmp", O_RDONLY) = 4', None),
    ("a failed open", 'openat(AT_FDCWD, "/usr/bin/diff", O_RDONLY) = -1 ENOENT (No such file)', None),
    ("a program no package owns", EXEC.format("/usr/local/bin/bash"), REFUSED),
    ("a library no package owns", OPEN.format("/usr/local/lib/faketime/libfaketime.so.1"), REFUSED),
    ("a data file no package owns", OPEN.format("/etc/ld.so.cache"), None),
    ("a compiled module whose source a package owns",
     OPEN.format("/usr/lib/python3.11/__pycache__/os.cpython-311.pyc"), None),
    ("a Python module no package owns", OPEN.format("/usr/local/lib/python3.11/dist-packages/x.py"), REFUSED),
    ("a Python path file no package owns", OPEN.format("/usr/local/lib/python3.11/dist-packages/x.pth"), REFUSED),
]


def record(tool, lines, *programs, own=None):
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "trace.1"), "w", encoding="latin-1") as trace:
            trace.write("".join(line + "\n" for line in lines))
        options = ["--own", own] if own else []
        result = subprocess.run([tool, *options, os.path.join(folder, "trace"), *programs],
                                capture_output=True, text=True)
        return result.returncode, {line.split()[0] for line in result.stdout.splitlines()}


def main():
    tool = os.path.abspath(sys.argv[1])
    failures = []
    # Each case beside one line that always names bash, so no record is empty.
    anchor = EXEC.format("/usr/bin/bash")
    for what, line, package in CASES:
        status, packages = record(tool, [anchor, line])
        if package is REFUSED:
            if status == 0:
                failures.append(f"{what}: a record was made")
        elif status != 0 or (package is None and packages != {"bash"}) or (package and package not in packages):
            failures.append(f"{what}: status {status}, packages {sorted(packages)}, expected {package}")
    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "script")
        with open(script, "w", encoding="ascii") as text:
            text.write("#!/usr/bin/perl -w\n")
        status, packages = record(tool, [EXEC.format(script)], "/usr/bin/strace", own=folder)
        if status != 0 or not {"perl-base", "strace"} <= packages:
            failures.append(f"a script's interpreter and a program run outside the trace: {sorted(packages)}")
    # A link in the release's own folder counts by the file it leads to.
    with tempfile.TemporaryDirectory() as folder, tempfile.TemporaryDirectory() as elsewhere:
        os.symlink(os.path.join(elsewhere, "ninja"), os.path.join(folder, "ninja"))
        status, _ = record(tool, [anchor, EXEC.format(os.path.join(folder, "ninja"))], own=folder)
        if status == 0:
            failures.append("a link in an own folder to a program no package owns: a record was made")
    status, packages = record(tool, ['openat(AT_FDCWD, "/nonexistent", O_RDONLY) = 3'])
    if status == 0:
        failures.append("a trace in which no package took part passes for a record")
    print("\n".join(failures) or f"{len(CASES) + 3} cases passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

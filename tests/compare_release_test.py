#!/usr/bin/python3 -I
"""scripts/compare-release on release folders made by hand: the exit status for
each way a published and a rebuilt folder may agree or not, and the line that
names a missing or doubled build record.

usage: compare_release_test.py <compare-release>
"""
import hashlib
import os
import subprocess
import sys
import tempfile

ARTIFACTS = {"a.zip": b"zip", "a.deb": b"deb", "a-buildinfo.txt": b"record\n"}


def make_release(folder, files, sums_for=ARTIFACTS, line_end="\n"):
    os.makedirs(folder)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
    with open(os.path.join(folder, "SHA256SUMS"), "w", newline="") as sums:
        for name, data in sums_for.items():
            sums.write(f"{hashlib.sha256(data).hexdigest()}  {name}{line_end}")


def without(name):
    return {key: value for key, value in ARTIFACTS.items() if key != name}


CHANGED_DEB = {**ARTIFACTS, "a.deb": b"other"}
OTHER_RECORD = {**ARTIFACTS, "a-buildinfo.txt": b"another machine\n"}

# (what, published folder, rebuilt folder, status, a line the output must hold)
# A folder is (files, checksummed files, line end); None for no SHA256SUMS.
CASES = [
    ("the same", (ARTIFACTS, ARTIFACTS, "\n"), (ARTIFACTS, ARTIFACTS, "\n"), 0,
     "the artifacts are the same: 2 of them"),
    ("another build record alone", (ARTIFACTS, ARTIFACTS, "\n"), (OTHER_RECORD, OTHER_RECORD, "\n"), 0,
     "> another machine"),
    ("a rebuilt artifact changed after its checksum", (ARTIFACTS, ARTIFACTS, "\n"),
     (CHANGED_DEB, ARTIFACTS, "\n"), 1, "does not match its line"),
    ("a rebuilt artifact missing", (ARTIFACTS, ARTIFACTS, "\n"), (without("a.zip"), ARTIFACTS, "\n"), 1,
     "a.zip is listed in"),
    ("a published artifact changed after its checksum", (CHANGED_DEB, ARTIFACTS, "\n"),
     (ARTIFACTS, ARTIFACTS, "\n"), 1, "does not match its line"),
    ("another artifact", (ARTIFACTS, ARTIFACTS, "\n"), (CHANGED_DEB, CHANGED_DEB, "\n"), 1,
     "the artifacts differ"),
    ("published checksums alone, with CR LF", ({}, ARTIFACTS, "\r\n"), (ARTIFACTS, ARTIFACTS, "\n"), 0,
     "no build record in"),
    ("two build records", (ARTIFACTS, ARTIFACTS, "\n"),
     ({**ARTIFACTS, "b-buildinfo.txt": b""}, ARTIFACTS, "\n"), 0, "2 build records in"),
    ("no SHA256SUMS", (ARTIFACTS, ARTIFACTS, "\n"), None, 2, ""),
]


def main():
    tool = sys.argv[1]
    failures = 0
    for what, published, rebuilt, status, line in CASES:
        with tempfile.TemporaryDirectory() as scratch:
            folders = []
            for name, release in (("published", published), ("rebuilt", rebuilt)):
                folder = os.path.join(scratch, name)
                folders.append(folder)
                if release:
                    make_release(folder, *release)
                else:
                    os.makedirs(folder)
            result = subprocess.run([tool, *folders], capture_output=True, text=True)
        if result.returncode != status or line not in result.stdout:
            failures += 1
            print(f"FAIL {what}: status {result.returncode}, not {status}, or no line \"{line}\" in:\n"
                  f"{result.stdout}{result.stderr}")
    print(f"{len(CASES) - failures} of {len(CASES)} cases pass")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

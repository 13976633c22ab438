#!/usr/bin/python3 -I
"""scripts/compare-release on release folders made by hand: the exit status for
each way a published and a rebuilt folder may agree or not, for each form of
SHA256SUMS that sha256sum writes or a download makes of it, and the line that
names a missing or doubled build record. The rebuilt folder is the default one,
the dist/ of the checkout the script lies in, run from another folder through
a link to the script in a folder of its own (as in a user's ~/bin).

usage: compare_release_test.py <compare-release>
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

ARTIFACTS = {"a.zip": b"zip", "a.deb": b"deb", "a-buildinfo.txt": b"record\n"}

# Each form of SHA256SUMS, from its (hash, name) pairs.
FORMS = {
    "text": lambda sums: "".join(f"{hash}  {name}\n" for hash, name in sums),
    "CR LF": lambda sums: FORMS["text"](sums).replace("\n", "\r\n"),
    "binary": lambda sums: "".join(f"{hash} *{name}\n" for hash, name in sums),
    "BSD": lambda sums: "".join(f"SHA256 ({name}) = {hash}\n" for hash, name in sums),
    "byte-order mark": lambda sums: "\ufeff" + FORMS["text"](sums),
    "no last line end": lambda sums: FORMS["text"](sums)[:-1],
    "a line no checksum": lambda sums: FORMS["text"](sums) + "checked on Tuesday\n",
}


# Files that are not bytes of their own: a link to a file outside the folder
# that holds the artifact's own bytes, a folder, a FIFO that nothing writes.
LINK, FOLDER, FIFO = "link", "folder", "fifo"


def make_release(folder, files, sums_for=ARTIFACTS, form="text"):
    os.makedirs(folder)
    for name, data in files.items():
        path = os.path.join(folder, name)
        if data == LINK:
            with open(os.path.join(folder, "..", name), "wb") as out:
                out.write(ARTIFACTS[name])
            os.symlink(os.path.join("..", name), path)
        elif data == FOLDER:
            os.mkdir(path)
        elif data == FIFO:
            os.mkfifo(path)
        else:
            with open(path, "wb") as out:
                out.write(data)
    if "SHA256SUMS" in files:
        return
    with open(os.path.join(folder, "SHA256SUMS"), "w", encoding="utf-8", newline="") as sums:
        sums.write(FORMS[form]([(hashlib.sha256(data).hexdigest(), name) for name, data in sums_for.items()]))


def without(name):
    return {key: value for key, value in ARTIFACTS.items() if key != name}


CHANGED_DEB = {**ARTIFACTS, "a.deb": b"other"}
OTHER_RECORD = {**ARTIFACTS, "a-buildinfo.txt": b"another machine\n"}
DEB_LAST = {"a.zip": b"zip", "a-buildinfo.txt": b"record\n", "a.deb": b"deb"}
SAME = (ARTIFACTS, ARTIFACTS)
BLANK_LISTED = {**without("a.zip"), "a.zip ": b"zip"}

# (what, published folder, rebuilt folder, status, a line the output must hold)
# A folder is (files, checksummed files[, form]); None for no SHA256SUMS.
CASES = [
    ("the same", SAME, SAME, 0, "the artifacts are the same: 2 of them"),
    ("another build record alone", SAME, (OTHER_RECORD, OTHER_RECORD), 0, "> another machine"),
    ("a rebuilt artifact changed after its checksum", SAME, (CHANGED_DEB, ARTIFACTS), 1,
     "does not match its line"),
    ("a rebuilt artifact missing", SAME, (without("a.zip"), ARTIFACTS), 1, "a.zip is listed in"),
    ("a published artifact changed after its checksum", (CHANGED_DEB, ARTIFACTS), SAME, 1,
     "does not match its line"),
    ("another artifact", SAME, (CHANGED_DEB, CHANGED_DEB), 1, "the artifacts differ"),
    ("published checksums alone, with CR LF", ({}, ARTIFACTS, "CR LF"), SAME, 0, "no build record in"),
    ("a published record given CR LF", ({**ARTIFACTS, "a-buildinfo.txt": b"record\r\n"}, ARTIFACTS), SAME, 1,
     "a-buildinfo.txt does not match its line"),
    ("the .deb's line last, without a line end, the .deb changed after it",
     SAME, ({**DEB_LAST, "a.deb": b"other"}, DEB_LAST, "no last line end"), 1, "a.deb does not match its line"),
    ("checksums in binary form", (ARTIFACTS, ARTIFACTS, "binary"), SAME, 0, "the artifacts are the same"),
    ("checksums in BSD form", SAME, (ARTIFACTS, ARTIFACTS, "BSD"), 0, "the artifacts are the same"),
    ("checksums after a byte-order mark", (ARTIFACTS, ARTIFACTS, "byte-order mark"), SAME, 0,
     "the artifacts are the same"),
    ("a line that is no checksum", SAME, (ARTIFACTS, ARTIFACTS, "a line no checksum"), 2,
     "line 4 of"),
    ("two build records", SAME, ({**ARTIFACTS, "b-buildinfo.txt": b""}, ARTIFACTS), 0, "2 build records in"),
    ("no SHA256SUMS", SAME, None, 2, "no SHA256SUMS in"),
    ("a name that leads out of the folder", (ARTIFACTS, {**ARTIFACTS, "../a.deb": b"deb"}), SAME, 2,
     "names ../a.deb, which is no plain file name"),
    ("a published artifact that links to its bytes", ({**ARTIFACTS, "a.deb": LINK}, ARTIFACTS), SAME, 2,
     "a.deb is a symbolic link, not a regular file"),
    ("a published artifact that is a folder", ({**ARTIFACTS, "a.zip": FOLDER}, ARTIFACTS), SAME, 2,
     "a.zip is a directory, not a regular file"),
    ("a rebuilt artifact that is a FIFO", SAME, ({**ARTIFACTS, "a.deb": FIFO}, ARTIFACTS), 2, "could not be read"),
    ("a listed name that ends in a blank, beside the name without it", ({}, BLANK_LISTED),
     ({**ARTIFACTS, "a.zip ": b"other"}, BLANK_LISTED), 1, "a.zip  does not match its line"),
    ("a SHA256SUMS that is a FIFO", SAME, ({**ARTIFACTS, "SHA256SUMS": FIFO}, {}), 2,
     "SHA256SUMS is a fifo, not a regular file"),
]


def main():
    tool = sys.argv[1]
    failures = 0
    for what, published, rebuilt, status, line in CASES:
        with tempfile.TemporaryDirectory() as scratch:
            checkout = os.path.join(scratch, "checkout")
            os.makedirs(os.path.join(checkout, "scripts"))
            shutil.copy(tool, os.path.join(checkout, "scripts"))
            for folder, release in ((os.path.join(scratch, "published"), published),
                                    (os.path.join(checkout, "dist"), rebuilt)):
                if release:
                    make_release(folder, *release)
                else:
                    os.makedirs(folder)
            os.makedirs(os.path.join(scratch, "bin"))
            link = os.path.join(scratch, "bin", "compare")
            os.symlink(os.path.join(checkout, "scripts", os.path.basename(tool)), link)
            result = subprocess.run([link, "published"],
                                    cwd=scratch, capture_output=True, text=True, timeout=60)
        if result.returncode != status or line not in result.stdout + result.stderr:
            failures += 1
            print(f"FAIL {what}: status {result.returncode}, not {status}, or no line \"{line}\" in:\n"
                  f"{result.stdout}{result.stderr}")
    print(f"{len(CASES) - failures} of {len(CASES)} cases pass")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

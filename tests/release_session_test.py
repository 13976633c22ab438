#!/usr/bin/python3 -I
"""scripts/release-session on builds made by hand: the build's status when it
ends first; when the release's end of the pipe closes first, no process of the
session left, in whatever process group, and the release's folders removed;
the release's Ctrl+Z (SIGUSR1) and fg (SIGUSR2).

usage: release_session_test.py <release-session>
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

# A build whose processes sit in two process groups of their own, as ninja's
# compilers do, beside one in the leader's.
SPREAD = "set -m; sleep 300 & sleep 300 & set +m; sleep 300 & wait"


def fields(pid):
    """A process's /proc stat fields after its name (state first), or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat", encoding="latin-1") as stat:
            return stat.read().rsplit(")", 1)[1].split()
    except OSError:
        return None


def session(leader):
    """The pids of the live processes of the session the leader leads, itself
    left out; a zombie is dead already, whenever its new parent reaps it."""
    found = {int(pid): fields(pid) for pid in os.listdir("/proc") if pid.isdigit()}
    return {pid for pid, stat in found.items() if stat and int(stat[3]) == leader and pid != leader and stat[0] != "Z"}


def states(pids):
    """The state letters of those of the pids still there."""
    return {stat[0] for stat in map(fields, pids) if stat}


def start(tool, scratch, build):
    """The leader with the build, the release's end of the pipe, and the folder it is to remove."""
    folder = tempfile.mkdtemp(dir=scratch)
    reader, writer = os.pipe()
    leader = subprocess.Popen(["setsid", "bash", tool, folder, "--", "bash", "-c", build],
                              stdin=subprocess.DEVNULL, pass_fds=(3,),  # kept once the read end is there
                              preexec_fn=lambda: os.dup2(reader, 3))
    os.close(reader)
    return leader, writer, folder


def nothing(leader, writer, members):
    return None


def release_ends(leader, writer, members):
    os.close(writer)


def stop_and_go_on(leader, writer, members):
    os.kill(leader.pid, signal.SIGUSR1)
    time.sleep(0.3)
    stopped = states(members)
    os.kill(leader.pid, signal.SIGUSR2)
    time.sleep(0.3)
    going = states(members)
    os.close(writer)
    if stopped != {"T"} or "T" in going:
        return f"after SIGUSR1 the build's states were {sorted(stopped)}, after SIGUSR2 {sorted(going)}"
    return None


# (what, build, what is done to the leader, its status, whether the folder stays)
CASES = [
    ("the build ends first: its status", "exit 7", nothing, 7, True),
    ("the release ends first: the whole session, every process group", SPREAD, release_ends, 1, False),
    ("Ctrl+Z and fg, then the release ends", SPREAD, stop_and_go_on, 1, False),
]


def main():
    tool = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        # Every case at once, half a second into its build, then each done to.
        started = [start(tool, scratch, build) for _, build, _, _, _ in CASES]
        time.sleep(0.5)
        for (what, build, action, status, kept), (leader, writer, folder) in zip(CASES, started):
            members = session(leader.pid)
            failure = action(leader, writer, members)
            got = leader.wait(timeout=20)  # the release holds its end until the leader exits
            if action is nothing:
                os.close(writer)
            left = members & session(leader.pid)
            for pid in left:
                os.kill(pid, signal.SIGKILL)
            if failure:
                failures.append(f"{what}: {failure}")
            if got != status or os.path.isdir(folder) != kept or left or (build == SPREAD and len(members) < 4):
                failures.append(f"{what}: status {got}, folder kept {os.path.isdir(folder)}, "
                                f"{len(members)} in the session, {len(left)} left running")
    print("\n".join(failures) or f"{len(CASES)} cases passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

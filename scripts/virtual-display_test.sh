#!/usr/bin/env bash
# virtual-display_test.sh: the display a test run shares keeps what its
# clients made once the last of them has gone, as a server that doesn't
# start afresh does. One that did would also close any client's connection
# still being set up at that moment: a test whose client connects just as
# another test's last one leaves couldn't open the display.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/virtual-display" /usr/bin/python3 -c '
import os, sys, time
from Xlib import display, error

# The server is the command'"'"'s sibling, a child of xvfb-run.
def server():
    for pid in os.listdir("/proc"):
        try:
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{pid}/comm") as comm:
                name = comm.read().strip()
        except OSError:
            continue
        if int(fields[1]) == os.getppid() and name == "Xvfb":
            return pid
    sys.exit("no Xvfb beside this command")

def connections(pid):
    count = 0
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            count += os.readlink(f"/proc/{pid}/fd/{fd}").startswith("socket:")
        except FileNotFoundError:
            pass  # closed meanwhile
    return count

pid = server()
before = connections(pid)
first = display.Display()
first.intern_atom("TESSALOOM_KEPT")
first.sync()
first.close()
# Until the server has closed its end: then it has no client left.
deadline = time.monotonic() + 30
while connections(pid) > before:
    if time.monotonic() > deadline:
        sys.exit("the server kept the connection of a client that had gone")
    time.sleep(0.01)
try:
    later = display.Display()
    kept = later.intern_atom("TESSALOOM_KEPT", only_if_exists=True)
except (error.DisplayError, error.ConnectionClosedError) as failure:
    sys.exit(f"a client that came once the last one had gone couldn'"'"'t open the display: {failure}")
if not kept:
    sys.exit("the display started afresh when its last client had gone")
print("ok: the display kept what its clients made")
'

#!/usr/bin/env python3
"""Time from a program's start to the first byte it writes on a pipe.

    bench/first_byte.py RUNS PROGRAM     (run in the folder that holds Data.txt)

Starts PROGRAM RUNS times with standard output a pipe, reads until the first byte arrives,
then stops it, so that what it does after the first write does not count. Prints each run's
seconds from start to first byte and the processor seconds (user + system) the program had
used by then, and their medians. On a busy machine the processor seconds vary less.
"""
import os
import signal
import statistics
import subprocess
import sys
import time


def first_byte_seconds(program):
    start = time.monotonic()
    child = subprocess.Popen([program], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    child.stdout.read(1)
    elapsed = time.monotonic() - start
    # Not through child.send_signal, which may reap the child and lose its usage.
    os.kill(child.pid, signal.SIGKILL)
    _, _, usage = os.wait4(child.pid, 0)
    child.returncode = -signal.SIGKILL
    return elapsed, usage.ru_utime + usage.ru_stime


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    runs = int(sys.argv[1])
    program = os.path.abspath(sys.argv[2])
    runs = [first_byte_seconds(program) for _ in range(runs)]
    for wall, cpu in runs:
        print(f"{wall:.3f} s, cpu {cpu:.3f} s")
    print(f"median {statistics.median(r[0] for r in runs):.3f} s, "
          f"cpu {statistics.median(r[1] for r in runs):.3f} s")


if __name__ == "__main__":
    main()

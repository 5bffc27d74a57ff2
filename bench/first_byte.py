#!/usr/bin/env python3
"""Time from a program's start to the first byte it writes on a pipe.

    bench/first_byte.py RUNS PROGRAM     (run in the folder that holds Data.txt)

Starts PROGRAM RUNS times with standard output a pipe, reads until the first byte arrives,
then stops it, so that what it does after the first write does not count. Prints each run's
seconds and their median.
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
    child.send_signal(signal.SIGKILL)
    child.wait()
    return elapsed


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    runs = int(sys.argv[1])
    program = os.path.abspath(sys.argv[2])
    times = [first_byte_seconds(program) for _ in range(runs)]
    for seconds in times:
        print(f"{seconds:.3f}")
    print(f"median {statistics.median(times):.3f} s")


if __name__ == "__main__":
    main()

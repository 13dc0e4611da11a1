#!/usr/bin/env python3
"""Times one run of llama-completion, for bench/model-latency.sh.

Usage: llama_run_timer.py ERR_FILE PROGRAM ARGS...
Prints "wall load prompt answer reused evaluated peak_mb" on one line:
  load      start to the beginning of evaluation (model, context, and any saved state read);
            the time the program's log stamps on its "generate:" line
  prompt    from there to the first answer byte on standard output
  answer    from the first answer byte to the end
  reused    prompt tokens taken from a saved state, evaluated: the rest (-1 -1 without one)
  peak_mb   the program's peak resident memory
The program's own timing report is not used: its logger loses the last lines now and then
as the program exits, while lines from before the answer always arrive.
Standard error goes to ERR_FILE; a failed run exits 1.
"""
import re
import resource
import subprocess
import sys
import time


def log_seconds(stamp):
    minutes, seconds, millis, micros = (int(part) for part in stamp.split("."))
    return minutes * 60 + seconds + millis / 1e3 + micros / 1e6


def main():
    err_path, program, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(err_path, "wb") as err:
        started = time.monotonic()
        child = subprocess.Popen([program, *args], stdout=subprocess.PIPE, stderr=err,
                                 stdin=subprocess.DEVNULL)
        first = child.stdout.read(1)
        first_at = time.monotonic()
        child.stdout.read()
        code = child.wait()
        ended = time.monotonic()
    text = open(err_path, encoding="utf-8", errors="replace").read()
    if code != 0:
        sys.stderr.write(text[-3000:])
        sys.exit(1)
    generate = re.search(r"^(\d+\.\d+\.\d+\.\d+) \w generate:", text, re.M)
    load = log_seconds(generate.group(1)) if generate else float("nan")
    if not first:
        first_at = ended
    # "session file matches N / M tokens of prompt", or when little matches, "session file
    # has low similarity to prompt (N / M tokens)".
    match = re.search(r"(?:session file matches |low similarity to prompt \()(\d+) / (\d+) tokens", text)
    reused, evaluated = (int(match.group(1)), int(match.group(2)) - int(match.group(1))) if match else (-1, -1)
    peak_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    wall = ended - started
    print(f"{wall:.2f} {load:.2f} {first_at - started - load:.2f} {ended - first_at:.2f} "
          f"{reused} {evaluated} {peak_kb // 1024}")


main()

#!/usr/bin/env python3
"""Whole processes timed in turn, against the last of them.

  bench/pair_processes.py ROUNDS OUTPUT COMMAND [-- COMMAND ...]

Each COMMAND is a program and its arguments, split at blanks; NAME=VALUE
words in front of the program go into its environment. Each runs with
standard output into OUTPUT (a file, or /dev/null) and standard error into
/dev/null, the commands in turn, in rounds whose order rotates, after 20
rounds not counted. Prints for each command the median wall time and the
median of the rounds' ratios to the last command (the yardstick: the floor,
or a baseline). Run programs from copies in one folder: a program file just
written by the linker can start slower than a copy of it.
"""
import os
import statistics
import sys
import time


def spawn_seconds(command, output):
    environment = dict(os.environ)
    while "=" in command[0]:
        name, value = command[0].split("=", 1)
        environment[name] = value
        command = command[1:]
    actions = [(os.POSIX_SPAWN_OPEN, 1, output, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
               (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    start = time.perf_counter()
    pid = os.posix_spawn(command[0], command, environment, file_actions=actions)
    os.waitpid(pid, 0)
    return time.perf_counter() - start


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    rounds, output = int(sys.argv[1]), sys.argv[2]
    commands = [part.split() for part in " ".join(sys.argv[3:]).split(" -- ")]
    for _ in range(20):
        for command in commands:
            spawn_seconds(command, output)
    times = [[] for _ in commands]
    for i in range(rounds):
        for k in range(len(commands)):
            j = (i + k) % len(commands)
            times[j].append(spawn_seconds(commands[j], output))
    for command, own in zip(commands, times):
        ratio = statistics.median(a / b for a, b in zip(own, times[-1]))
        print("%9.4f ms  %6.3f  %s" % (statistics.median(own) * 1000, ratio, " ".join(command)))


main()

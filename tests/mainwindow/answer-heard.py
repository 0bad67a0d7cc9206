#!/usr/bin/env python3
# Whether a recording of the headphones holds an answer's recording, judged on their energy
# envelopes (10 ms frames) alone, without any code of the program: the reference's envelope is
# slid along the recording's, and the best Pearson correlation must reach 0.9.
#   answer-heard.py <answer.raw> <recording.raw>     (both 16-bit little-endian mono, one rate)
# Exit 0: it is there; 1: the recording is long enough and does not hold it; 77: no judgement
# (the recording is shorter than the answer, or the answer ends where the recording does: the
# host held up the playback or parec), with the reason on stdout.
import math
import struct
import sys

FRAME = 441  # 10 ms at 44.1 kHz
THRESHOLD = 0.9


def envelope(path):
    data = open(path, "rb").read()
    samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
    return [
        math.sqrt(sum(s * s for s in samples[i : i + FRAME]) / FRAME)
        for i in range(0, len(samples) - FRAME + 1, FRAME)
    ]


def correlation(a, b):
    n = len(a)
    mean_a, mean_b = sum(a) / n, sum(b) / n
    cov = sum((x - mean_a) * (y - mean_b) for x, y in zip(a, b))
    var_a = sum((x - mean_a) ** 2 for x in a)
    var_b = sum((y - mean_b) ** 2 for y in b)
    return cov / math.sqrt(var_a * var_b) if var_a > 0 and var_b > 0 else 0.0


def main():
    answer, recorded = envelope(sys.argv[1]), envelope(sys.argv[2])
    if not answer or max(answer) < 100 or max(answer) < 4 * min(answer) + 1:
        print("SKIP: the answer holds no sound to look for")
        return 77
    if len(recorded) < len(answer):
        print("SKIP: the recording (%d ms) is shorter than the answer (%d ms)"
              % (len(recorded) * 10, len(answer) * 10))
        return 77
    best, lag = max((correlation(answer, recorded[k : k + len(answer)]), k)
                    for k in range(len(recorded) - len(answer) + 1))
    print("answer %d ms, recording %d ms: best correlation %.3f at %d ms, peak %.0f / %.0f"
          % (len(answer) * 10, len(recorded) * 10, best, lag * 10, max(answer), max(recorded)))
    if best >= THRESHOLD:
        return 0
    # The answer's start matched at the recording's end: it was played, but too late to judge.
    for k in range(len(recorded) - len(answer) + 1, len(recorded) - len(answer) // 3):
        if correlation(answer[: len(recorded) - k], recorded[k:]) >= THRESHOLD:
            print("SKIP: the answer was still being played when the recording ended (at %d ms)"
                  % (k * 10))
            return 77
    return 1


sys.exit(main())

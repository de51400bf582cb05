#!/usr/bin/env python3
"""Two texts that differ only in numbers agreeing to 9 significant digits: exit 0.

The words, the separators and the count of numbers must be the same; each pair of
numbers must agree within a relative 1e-9 (the formula compilation's fits under two
maths libraries). Anything else: exit 1.
"""
import re
import sys

NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


def split(text):
    return NUMBER.split(text), [float(n) for n in NUMBER.findall(text)]


def main():
    with open(sys.argv[1], encoding="utf-8") as a, open(sys.argv[2], encoding="utf-8") as b:
        (words_a, numbers_a), (words_b, numbers_b) = split(a.read()), split(b.read())
    if words_a != words_b or len(numbers_a) != len(numbers_b):
        return 1
    for x, y in zip(numbers_a, numbers_b):
        if abs(x - y) > 1e-9 * max(abs(x), abs(y)):
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Earcut's column beside the loop triangulation benchmark.

Builds the benchmark's random stars and combs of 2,000, 4,000 and 8,000
points (the same Mersenne Twister stream, seed 133, and the same
uniform reals as the benchmark's), triangulates each with mapbox_earcut
(python3-mapbox-earcut) and prints its points per second. Given the
benchmark's JSON output (--benchmark_out=FILE --benchmark_out_format=json) it prints the kit's and
GLU's points per second beside earcut's with the kit-to-earcut ratio.

    zurtkit_bench_BenchLoopTriangulate --benchmark_out=loops.json --benchmark_out_format=json
    kit/src/ligeops/bench/earcut_column.py loops.json
"""
import json
import math
import sys
import time

import mapbox_earcut
import numpy as np


class Twister:
    """The 32-bit Mersenne Twister as std::mt19937 seeds and draws it."""

    def __init__(self, seed):
        self.state = [0] * 624
        self.state[0] = seed & 0xFFFFFFFF
        for i in range(1, 624):
            prev = self.state[i - 1]
            self.state[i] = (1812433253 * (prev ^ (prev >> 30)) + i) & 0xFFFFFFFF
        self.index = 624

    def draw(self):
        if self.index >= 624:
            for i in range(624):
                y = (self.state[i] & 0x80000000) | (self.state[(i + 1) % 624] & 0x7FFFFFFF)
                self.state[i] = self.state[(i + 397) % 624] ^ (y >> 1) ^ (0x9908B0DF if y & 1 else 0)
            self.index = 0
        y = self.state[self.index]
        self.index += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        return y

    def uniform(self, low, high):
        # Two draws make the 53-bit canonical real, as libstdc++ does.
        value = (self.draw() + self.draw() * 2.0**32) / 2.0**64
        if value >= 1.0:
            value = math.nextafter(1.0, 0.0)
        return low + (high - low) * value


def star(n):
    twister = Twister(133)
    points = []
    for i in range(n):
        a = 2 * math.pi * i / n
        r = twister.uniform(200, 1000)
        points.append((r * math.cos(a), r * math.sin(a)))
    return points


def comb(n):
    teeth = (n - 2) // 3
    points = [(0.0, 0.0), (3.0 * teeth, 0.0)]
    for i in range(teeth - 1, -1, -1):
        points += [(3 * i + 2.0, 50.0), (3 * i + 1.5, 1.0), (3 * i + 1.0, 50.0)]
    return points


def earcut_rate(points, seconds=0.5):
    vertices = np.array(points, dtype=np.float64)
    rings = np.array([len(points)], dtype=np.uint32)
    runs, start = 0, time.perf_counter()
    while True:
        triangles = mapbox_earcut.triangulate_float64(vertices, rings)
        runs += 1
        elapsed = time.perf_counter() - start
        if elapsed >= seconds:
            return len(points) * runs / elapsed, len(triangles) // 3


def main():
    measured = {}
    if len(sys.argv) > 1:
        with open(sys.argv[1], encoding="utf-8") as f:
            for b in json.load(f).get("benchmarks", []):
                measured[b["name"]] = b.get("points_per_s")
    print(f"{'loop':<12}{'earcut pts/s':>16}{'kit pts/s':>16}{'GLU pts/s':>16}{'kit/earcut':>12}")
    for shape, make in (("Star", star), ("Comb", comb)):
        for n in (2000, 4000, 8000):
            rate, _ = earcut_rate(make(n))
            kit = measured.get(f"BM_Kit{shape}/{n}/real_time")
            glu = measured.get(f"BM_Glu{shape}/{n}/real_time")
            ratio = f"{kit / rate:12.3f}" if kit else f"{'-':>12}"
            kit_text = f"{kit:16.0f}" if kit else f"{'-':>16}"
            glu_text = f"{glu:16.0f}" if glu else f"{'-':>16}"
            print(f"{shape + '/' + str(n):<12}{rate:16.0f}{kit_text}{glu_text}{ratio}")


if __name__ == "__main__":
    main()

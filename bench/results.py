"""Reads Google Benchmark JSON files of the bench_mp_* executables.

Benchmarks are named "<operation>/<peer>/<size>"; the result maps
(operation, peer, size) to the CPU time of one call in seconds, divided by the
"residues" counter where a benchmark has one (time per residue).
"""

import json

PEERS = ("norvane", "gmp", "cpp_int")
PEER_NAMES = {"norvane": "Norvane", "gmp": "GMP", "cpp_int": "cpp_int"}

_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def load(paths):
    times = {}
    for path in paths:
        with open(path) as f:
            for run in json.load(f)["benchmarks"]:
                if run.get("error_occurred") or run.get("run_type", "iteration") != "iteration":
                    continue
                operation, peer, size = run["name"].split("/")
                seconds = run["cpu_time"] * _SECONDS[run["time_unit"]]
                times[(operation, peer, int(size))] = seconds / run.get("residues", 1)
    return times


def processor(paths):
    """The processor the benchmarks name in their context (the first file's)."""
    for path in paths:
        with open(path) as f:
            return json.load(f)["context"].get("processor", "unknown processor")
    return "unknown processor"


def sizes(times, operation, peer="norvane"):
    return sorted(n for (o, p, n) in times if o == operation and p == peer)


def format_time(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"

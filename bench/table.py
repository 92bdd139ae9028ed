#!/usr/bin/env python3
"""Prints the benchmark tables of docs/performance.md (markdown) from bench_mp_* JSON output.

    bench/table.py build-bench/json/*.json

One table per operation: the CPU time of Norvane, GMP and cpp_int on the same
operands and Norvane's ratio to each. Then the growth of the time per doubling of
the size, (t2 / t1) ^ (log 2 / log(n2 / n1)), between neighbouring sizes.
"""

import math
import sys

from results import PEERS, PEER_NAMES, format_time, load, processor, sizes

TABLES = (
    ("mul", "`mp_mul`, two n-digit factors", "n (31-bit digits)"),
    ("sqr", "`mp_sqr`, an n-digit number", "n (31-bit digits)"),
    ("divrem", "`mp_divrem`, 2n digits by n digits", "n (31-bit digits)"),
    ("decimal", "`mp_decimal` (writing)", "decimal digits"),
    ("read_decimal", "`mp_read_decimal` (reading)", "decimal digits"),
    ("fermat", "`mp_is_psp2` (2^(n-1) mod n) vs `mpz_powm` / `powm`", "bits"),
    ("mod_int", "`mp_mod_int` vs `mpz_fdiv_ui` / `%`, time per residue (1000 odd primes)", "n (31-bit digits)"),
)

GROWTH = (
    ("mul_karatsuba", "`mp_mul`, Karatsuba alone (Toom-3 off)", "3.0 (2^1.585)"),
    ("sqr_karatsuba", "`mp_sqr`, Karatsuba alone (Toom-3 off)", "3.0 (2^1.585)"),
    ("mul_toom3", "`mp_mul`, Toom-3 (transforms off)", "2.77 (2^1.465)"),
    ("sqr_toom3", "`mp_sqr`, Toom-3 (transforms off)", "2.77 (2^1.465)"),
    ("mul_ntt", "`mp_mul`, transform product", "just above 2 (n log n)"),
    ("sqr_ntt", "`mp_sqr`, transform product", "just above 2 (n log n)"),
    ("divrem", "`mp_divrem`, 2n by n", "below 4"),
    ("decimal", "`mp_decimal`", "below 4"),
    ("read_decimal", "`mp_read_decimal`", "below 4"),
)


def ratio(times, key, peer):
    other = times.get(key[:1] + (peer,) + key[2:])
    return f"{times[key] / other:.2f}" if other else "–"


def operation_table(times, operation, title, size_label):
    lines = [f"**{title}**", "",
             f"| {size_label} | Norvane | GMP | cpp_int | Norvane / GMP | Norvane / cpp_int |",
             "|---:|---:|---:|---:|---:|---:|"]
    for n in sizes(times, operation):
        cells = [format_time(times[(operation, p, n)]) if (operation, p, n) in times else "–"
                 for p in PEERS]
        key = (operation, "norvane", n)
        lines.append(f"| {n} | " + " | ".join(cells) +
                     f" | {ratio(times, key, 'gmp')} | {ratio(times, key, 'cpp_int')} |")
    return "\n".join(lines)


def per_doubling(times, operation, peer, n1, n2):
    t1, t2 = times.get((operation, peer, n1)), times.get((operation, peer, n2))
    if not t1 or not t2:
        return "–"
    return f"{(t2 / t1) ** (math.log(2) / math.log(n2 / n1)):.2f}"


def growth_table(times):
    """One row per series: the factor per doubling between each pair of neighbouring
    sizes, left to right, and over the whole range. Sizes closer than 1.5x apart
    (a threshold probe) are skipped."""
    lines = ["| series | sizes | Norvane × per doubling | over the range | GMP, over the range "
             "| the method's factor |",
             "|---|---|---|---:|---:|---:|"]
    for operation, title, expected in GROWTH:
        ns = []
        for n in sizes(times, operation):
            if not ns or n >= 1.5 * ns[-1]:
                ns.append(n)
        if len(ns) < 2:
            continue
        pairs = list(zip(ns, ns[1:]))
        ours = ", ".join(per_doubling(times, operation, "norvane", a, b) for a, b in pairs)
        whole = per_doubling(times, operation, "norvane", ns[0], ns[-1])
        gmp = per_doubling(times, operation, "gmp", ns[0], ns[-1])
        lines.append(f"| {title} | {', '.join(map(str, ns))} | {ours} | {whole} | {gmp} | {expected} |")
    return "\n".join(lines)


def main(paths):
    times = load(paths)
    print(f"Measured on: {processor(paths)}\n")
    print(f"<!-- {', '.join(PEER_NAMES[p] for p in PEERS)}: CPU time of one call -->")
    for operation, title, size_label in TABLES:
        if sizes(times, operation):
            print(operation_table(times, operation, title, size_label), end="\n\n")
    print(growth_table(times))


if __name__ == "__main__":
    main(sys.argv[1:])

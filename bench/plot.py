#!/usr/bin/env python3
"""Draws log-log plots of time against size from bench_mp_* JSON output.

    bench/plot.py OUTDIR build-bench/json/*.json

Writes OUTDIR/bench-<figure>.png, one per figure below, with a line per peer
(Norvane, GMP, cpp_int). Needs matplotlib (Debian: python3-matplotlib).
"""

import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

from results import PEER_NAMES, load  # noqa: E402

# figure -> (title, x label, panels); a panel is (operation, [(series, peer, line label)])
FIGURES = {
    "mul": ("Products and squares", "size (31-bit digits)", [
        ("mp_mul", [("mul", "norvane", "Norvane"),
                    ("mul_toom3", "norvane", "Norvane, Toom-3 (transforms off)"),
                    ("mul_ntt", "norvane", "Norvane, transform product"),
                    ("mul_karatsuba", "norvane", "Norvane, Karatsuba alone"),
                    ("mul", "gmp", "GMP"), ("mul", "cpp_int", "cpp_int")]),
        ("mp_sqr", [("sqr", "norvane", "Norvane"),
                    ("sqr_toom3", "norvane", "Norvane, Toom-3 (transforms off)"),
                    ("sqr_ntt", "norvane", "Norvane, transform product"),
                    ("sqr_karatsuba", "norvane", "Norvane, Karatsuba alone"),
                    ("sqr", "gmp", "GMP"), ("sqr", "cpp_int", "cpp_int")]),
    ]),
    "div": ("Division, 2n by n digits", "n (31-bit digits)", [
        ("mp_divrem", [("divrem", p, PEER_NAMES[p]) for p in PEER_NAMES]),
    ]),
    "radix": ("Decimal conversion", "decimal digits", [
        ("mp_decimal", [("decimal", p, PEER_NAMES[p]) for p in PEER_NAMES]),
        ("mp_read_decimal", [("read_decimal", p, PEER_NAMES[p]) for p in PEER_NAMES]),
    ]),
    "fermat": ("Base-2 Fermat test, 2^(n-1) mod n", "n (bits)", [
        ("mp_is_psp2", [("fermat", p, PEER_NAMES[p]) for p in PEER_NAMES]),
    ]),
}

# line label -> (marker and line, colour), the same in every figure
STYLE = {"Norvane": ("o-", "tab:blue"), "Norvane, Karatsuba alone": ("o--", "tab:cyan"),
         "Norvane, Toom-3 (transforms off)": ("o:", "tab:purple"),
         "Norvane, transform product": ("d--", "tab:orange"),
         "GMP": ("s-", "tab:green"), "cpp_int": ("^-", "tab:red")}


def draw(times, name, title, xlabel, panels, outdir):
    fig, axes = plt.subplots(1, len(panels), figsize=(5.5 * len(panels), 4.5), squeeze=False)
    for ax, (panel, series) in zip(axes[0], panels):
        lines = {}  # line label -> {size: seconds}; series of one label are merged
        for operation, peer, label in series:
            for (o, p, n), t in times.items():
                if o == operation and p == peer:
                    lines.setdefault(label, {})[n] = t
        for label, points in lines.items():
            ns = sorted(points)
            fmt, colour = STYLE[label]
            ax.loglog(ns, [points[n] for n in ns], fmt, color=colour, label=label, markersize=4)
        ax.set_title(panel)
        ax.set_xlabel(xlabel)
        ax.set_ylabel("CPU time (s)")
        ax.grid(True, which="both", linewidth=0.3)
        ax.legend()
    fig.suptitle(title)
    fig.tight_layout()
    fig.savefig(os.path.join(outdir, f"bench-{name}.png"), dpi=90)
    plt.close(fig)


def main(outdir, paths):
    times = load(paths)
    for name, (title, xlabel, panels) in FIGURES.items():
        if any(o == s[0] for o, _, _ in times for _, series in panels for s in series):
            draw(times, name, title, xlabel, panels, outdir)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])

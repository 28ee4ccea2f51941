#!/usr/bin/env python3
"""The statistics of scripts/bench-compare, which runs two builds of bench/tree_bench in turn.

  bench_compare.py record --side base|head --rev REV --commit SHA --round N [--seconds S]
                          [--failed-checks K] < LAST_LINE
      Reads the JSON object a tree_bench run printed on its last line and prints it as one line
      of the runs file: the run's side, revision, commit and round, and the object itself under
      "figures".

  bench_compare.py report RUNS.jsonl
      Per workload, takes the control's median of every run of each side, then over each side's
      rounds their median, minimum and maximum, and says whether the head is SLOWER, FASTER or
      the SAME as the base. The margin is the larger of 5 % and the two sides' spreads, a side's
      spread being (median - minimum) / median over its rounds: a difference a side shows between
      its own rounds says nothing about the change. Beside each verdict stand the head/base
      ratios of the floor's and the best peer's medians, which the change does not touch, so that
      they show how much the machine moved. The last line is "bench-compare: N workloads, K
      slower"; the exit code is 1 when any workload is SLOWER, 2 on unusable input, else 0.

Every unit tree_bench writes is a cost (a time or a number of bytes), so lower is better.
Standard library only.
"""
import argparse
import json
import math
import statistics
import sys

MIN_MARGIN = 0.05
SIDES = ("base", "head")
# The first word of every unit tree_bench writes: times and sizes, all costs.
COST_UNITS = {"ns", "us", "ms", "s", "bytes"}


def value(figures, workload, key):
    """A finite number from a run's object, or None (JSON null or NaN where nothing was measured)."""
    v = figures.get(workload, {}).get(key)
    if isinstance(v, (int, float)) and not isinstance(v, bool) and math.isfinite(v):
        return float(v)
    return None


class Side:
    """One build's figures for one workload and one subject, over its rounds."""

    def __init__(self, values):
        self.values = values
        self.median = statistics.median(values) if values else None
        self.min = min(values) if values else None
        self.max = max(values) if values else None

    def spread(self):
        if not self.values or self.median <= 0:
            return 0.0
        return (self.median - self.min) / self.median


def over_rounds(runs, workload, key):
    """A subject's medians of the given runs, one per run that measured it."""
    return Side([v for v in (value(r["figures"], workload, key) for r in runs) if v is not None])


def ratio(head, base):
    if head is None or base is None:
        return None
    if base == 0:
        return 1.0 if head == 0 else math.inf
    return head / base


def verdict(base, head):
    """SLOWER, FASTER or SAME for the control's medians, and the margin applied."""
    margin = max(MIN_MARGIN, base.spread(), head.spread())
    if head.median > base.median * (1 + margin):
        return "SLOWER", margin
    if head.median < base.median * (1 - margin):
        return "FASTER", margin
    return "SAME", margin


def plural(n, word):
    return f"{n} {word}" if n == 1 else f"{n} {word}s"


def number(v):
    if v is None:
        return "-"
    if math.isinf(v):
        return "inf"
    return f"{v:.4g}"


def times(r):
    return "-" if r is None else ("inf" if math.isinf(r) else f"{r:.3f}")


def load(path):
    runs = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            if not line.strip():
                continue
            try:
                run = json.loads(line)
            except json.JSONDecodeError as e:
                sys.exit(f"bench_compare: {path}:{n}: not JSON: {e}")
            if run.get("side") not in SIDES or not isinstance(run.get("figures"), dict):
                sys.exit(f"bench_compare: {path}:{n}: no side (base or head) or no figures")
            runs.append(run)
    return runs


def peer_name(runs, workload):
    """The best peer's name if every run agrees on it, else every name, most frequent first."""
    names = [r["figures"][workload].get("peer") or "" for r in runs if workload in r["figures"]]
    names = [n for n in names if n]
    if not names:
        return ""
    distinct = sorted(set(names), key=lambda n: (-names.count(n), n))
    return distinct[0] if len(distinct) == 1 else " / ".join(distinct)


def report(path, out):
    runs = load(path)
    by_side = {s: [r for r in runs if r["side"] == s] for s in SIDES}
    for s in SIDES:
        if not by_side[s]:
            print(f"bench_compare: {path} holds no run of the {s}", file=sys.stderr)
            return 2
    labels = {}
    for s in SIDES:
        first = by_side[s][0]
        labels[s] = f"{first.get('rev', '?')} ({str(first.get('commit', '?'))[:12]})"
        rounds = len({r.get("round") for r in by_side[s]})
        failed = sum(int(r.get("failed_checks", 0)) for r in by_side[s])
        note = f"; {failed} FAILED CHECKS (see the run logs)" if failed else ""
        print(f"{s}: {labels[s]}, {plural(rounds, 'round')}{note}", file=out)

    # Workloads in the order the head's first run printed them, then any the head lacks.
    order = []
    for s in ("head", "base"):
        for r in by_side[s]:
            order += [w for w in r["figures"] if w not in order]

    rows, slower, faster, compared, noise = [], 0, 0, 0, {"floor": [], "best_peer": []}
    for w in order:
        control = {s: over_rounds(by_side[s], w, "control") for s in SIDES}
        # The floor and the best peer, which the change leaves alone: their ratios are the noise.
        others = {}
        for key in ("floor", "best_peer"):
            others[key] = ratio(over_rounds(by_side["head"], w, key).median,
                                over_rounds(by_side["base"], w, key).median)
            if others[key] is not None and math.isfinite(others[key]):
                noise[key].append(others[key])
        unit = next((r["figures"][w].get("unit", "") for r in runs if w in r["figures"]), "")
        cells = [w, unit]
        for s in SIDES:
            c = control[s]
            cells.append(f"{number(c.median)} [{number(c.min)}, {number(c.max)}]" if c.values else "-")
        if control["base"].values and control["head"].values:
            compared += 1
            v, margin = verdict(control["base"], control["head"])
            slower += v == "SLOWER"
            faster += v == "FASTER"
            # A verdict the floor or the peer shares beyond the same margin may be the machine's.
            moved = [name for key, name in (("floor", "floor"), ("best_peer", "peer"))
                     if others[key] is not None
                     and (others[key] > 1 + margin if v == "SLOWER" else others[key] < 1 - margin)]
            if v != "SAME" and moved:
                v += f" ({' and '.join(moved)} too)"
            if unit.split(" ")[0] not in COST_UNITS:
                v += " (unit not known to be a cost; taken as lower is better)"
            cells += [times(ratio(control["head"].median, control["base"].median)), f"{margin * 100:.1f} %", v]
        else:
            only = "base" if control["base"].values else "head"
            cells += ["-", "-", f"{only} only, not compared"]
        cells += [times(others["floor"]), times(others["best_peer"]), peer_name(runs, w)]
        rows.append(cells)

    header = ["workload", "unit", "base median [min, max]", "head median [min, max]", "head/base", "margin",
              "verdict", "floor h/b", "peer h/b", "best peer"]
    widths = [max(len(str(c)) for c in column) for column in zip(header, *rows)]
    print("", file=out)
    print("Medians over the rounds of each run's median of the control; lower is better. The margin is the", file=out)
    print(f"larger of {MIN_MARGIN * 100:.0f} % and each side's spread over its rounds, (median - min) / median.",
          file=out)
    print("floor h/b and peer h/b: head/base of the floor's and the best peer's medians, which show the", file=out)
    print("machine's noise, since the change does not touch them.", file=out)
    print("", file=out)
    for i, cells in enumerate([header] + rows):
        # Names and verdicts read from the left, figures from the right.
        line = "  ".join(str(c).ljust(wd) if k in (0, 1, 6, 9) else str(c).rjust(wd)
                         for k, (c, wd) in enumerate(zip(cells, widths)))
        print(line.rstrip(), file=out)
        if i == 0:
            print("  ".join("-" * wd for wd in widths), file=out)
    print("", file=out)
    for key, name in (("floor", "floor"), ("best_peer", "best peer")):
        if noise[key]:
            print(f"noise: the {name}'s head/base over {plural(len(noise[key]), 'workload')}: median "
                  f"{statistics.median(noise[key]):.3f}, from {min(noise[key]):.3f} to {max(noise[key]):.3f}",
                  file=out)
    print(f"verdicts: {slower} slower, {faster} faster, {compared - slower - faster} the same"
          + (f", {len(order) - compared} measured by one side only" if len(order) > compared else ""), file=out)
    print(f"bench-compare: {plural(compared, 'workload')}, {slower} slower", file=out)
    return 1 if slower else 0


def record(args):
    text = sys.stdin.read().strip()
    try:
        figures = json.loads(text)
    except json.JSONDecodeError as e:
        print(f"bench_compare: the run's last line is not a JSON object: {e}", file=sys.stderr)
        return 2
    if not isinstance(figures, dict):
        print("bench_compare: the run's last line is not a JSON object", file=sys.stderr)
        return 2
    run = {"side": args.side, "rev": args.rev, "commit": args.commit, "round": args.round,
           "seconds": args.seconds, "failed_checks": args.failed_checks, "figures": figures}
    print(json.dumps(run, separators=(",", ":")))
    return 0


def main(argv):
    parser = argparse.ArgumentParser(prog="bench_compare.py", description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    r = sub.add_parser("record")
    r.add_argument("--side", choices=SIDES, required=True)
    r.add_argument("--rev", required=True)
    r.add_argument("--commit", required=True)
    r.add_argument("--round", type=int, required=True)
    r.add_argument("--seconds", type=int, default=None)
    r.add_argument("--failed-checks", type=int, default=0)
    p = sub.add_parser("report")
    p.add_argument("runs")
    args = parser.parse_args(argv)
    if args.command == "record":
        return record(args)
    return report(args.runs, sys.stdout)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

"""Peer of the statistics benchmark: reads a ";" filter log with pandas and computes what the
statistics window shows: counts per day and kind of the last 365 days, per calendar month and
kind, the totals, and per sender of deleted and of kept messages the count and the kilobytes.
Prints the best of three runs in seconds, the number of records and of senders."""
import sys
import time

import pandas as pd


def aggregate(path: str, today: int):
    log = pd.read_csv(path, sep=";", header=None, usecols=[0, 1, 2, 3, 5], quotechar='"',
                      names=["day", "time", "kind", "sender", "kb"], encoding="cp1252",
                      dtype={"day": "float64", "time": "float64", "kind": "str",
                             "sender": "str", "kb": "str"},
                      na_filter=False, engine="c")
    log["kb"] = pd.to_numeric(log["kb"], errors="coerce").fillna(0).astype("int64")
    log["day"] = log["day"].astype("int64")
    window = log[(log["day"] > today - 365) & (log["day"] <= today)]
    per_day = window.groupby(["day", "kind"]).size()
    dates = pd.to_datetime(window["day"], unit="D", origin=pd.Timestamp("1899-12-30"))
    per_month = window.groupby([dates.dt.month, window["kind"]]).size()
    totals = window["kind"].value_counts()
    deleted = window[window["kind"] == "0"].groupby("sender")["kb"].agg(["count", "sum"])
    kept = window[window["kind"].isin(["1", "2"])].groupby("sender")["kb"].agg(["count", "sum"])
    return len(log), len(per_day), len(per_month), len(totals), len(deleted), len(kept)


def main() -> None:
    path, today = sys.argv[1], int(sys.argv[2])
    best = None
    for _ in range(3):
        start = time.perf_counter()
        result = aggregate(path, today)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    records, _, _, _, deleted, kept = result
    print(f"{best:.6f} {records} {deleted} {kept}")


if __name__ == "__main__":
    main()

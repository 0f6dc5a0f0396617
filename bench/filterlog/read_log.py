"""Peer of the filter-log benchmark: reads a ";" log with Python's csv module and keeps the
records at most 90 days older than the given day number, as loading the log does. Prints the
best of three runs in seconds and the number of records kept."""
import csv
import sys
import time


def load(path: str, today: float) -> list:
    with open(path, newline="", encoding="cp1252") as f:
        kept = []
        for row in csv.reader(f, delimiter=";"):
            if not row:
                continue
            try:
                if today - float(row[0]) > 90:
                    continue
            except ValueError:
                pass
            kept.append(row)
        return kept


def main() -> None:
    path, today = sys.argv[1], float(sys.argv[2])
    best = None
    for _ in range(3):
        start = time.perf_counter()
        rows = load(path, today)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print(f"{best:.6f} {len(rows)}")


if __name__ == "__main__":
    main()

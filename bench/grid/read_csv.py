"""Peer of the grid benchmark: reads a ";" CSV file with Python's csv module into a list of
rows, as loading it into a grid does, and prints the seconds it took and the row count."""
import csv
import sys
import time


def main() -> None:
    path = sys.argv[1]
    start = time.perf_counter()
    with open(path, newline="", encoding="cp1252") as f:
        rows = list(csv.reader(f, delimiter=";"))
    elapsed = time.perf_counter() - start
    print(f"{elapsed:.6f} {len(rows)}")


if __name__ == "__main__":
    main()

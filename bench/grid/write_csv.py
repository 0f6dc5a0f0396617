"""Peer of the grid benchmark's save: reads a ";" CSV file with Python's csv module (not timed),
then writes the same rows with csv.writer, as saving a grid file does. Prints the seconds the
writing took and the row count."""
import csv
import sys
import time


def main() -> None:
    source, target = sys.argv[1], sys.argv[2]
    with open(source, newline="", encoding="cp1252") as f:
        rows = list(csv.reader(f, delimiter=";"))
    start = time.perf_counter()
    with open(target, "w", newline="", encoding="cp1252") as f:
        csv.writer(f, delimiter=";").writerows(rows)
    elapsed = time.perf_counter() - start
    print(f"{elapsed:.6f} {len(rows)}")


if __name__ == "__main__":
    main()

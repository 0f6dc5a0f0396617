"""Peer of the black-list benchmark: reads the list file into a set (letter case folded, as the
page looks addresses up), adds an address and removes it, writing the file after each change
the way the page saves it (a new file, synced, put in place of the old one), and looks one
address up. Prints the best of three runs in seconds, whether the address was found, and how
many kilobytes the process grew by while holding the list and its set."""
import os
import sys
import time


def save(path: str, lines: list) -> None:
    temp = path + ".new"
    with open(temp, "w", encoding="cp1252", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))
        f.flush()
        os.fsync(f.fileno())
    os.replace(temp, path)


def run(path: str, added: str, sought: str) -> bool:
    with open(path, encoding="cp1252", newline="") as f:
        lines = f.read().split("\r\n")[:-1]
    folded = {line.casefold() for line in lines}
    if added.casefold() not in folded:
        folded.add(added.casefold())
        lines.append(added)
        save(path, lines)
    if added.upper().casefold() in folded:
        folded.discard(added.casefold())
        lines = [line for line in lines if line.casefold() != added.casefold()]
        save(path, lines)
    return sought.casefold() in folded


def rss_kb() -> int:
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def held_kb(path: str) -> int:
    before = rss_kb()
    with open(path, encoding="cp1252", newline="") as f:
        lines = f.read().split("\r\n")[:-1]
    folded = {line.casefold() for line in lines}
    grown = rss_kb() - before
    del lines, folded
    return grown


def main() -> None:
    path, added, sought = sys.argv[1:4]
    grown = held_kb(path)
    best = None
    for _ in range(3):
        start = time.perf_counter()
        found = run(path, added, sought)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print(f"{best:.6f} {found} {grown}")


if __name__ == "__main__":
    main()

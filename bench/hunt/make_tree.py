#!/usr/bin/env python3
"""Makes the hunt benchmark's tree: TOP directories (100 by default), each
holding 99 more, so TOP x 100 directories, and FILES empty files in each (100
by default: 1,000,000 files). Half the names are legal 8.3 names, half long names
that need aliases.

    bench/hunt/make_tree.py DIR [FILES [TOP]]
"""
import os
import sys


def fill(path, files):
    for i in range(files):
        name = f"f{i:04d}.dat" if i % 2 == 0 else f"Report number {i:04d}.text"
        os.close(os.open(os.path.join(path, name), os.O_CREAT | os.O_WRONLY, 0o644))


def main():
    root = sys.argv[1]
    files = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    tops = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    os.makedirs(root, exist_ok=True)
    for top in range(tops):
        top_path = os.path.join(root, f"dir{top:02d}")
        os.mkdir(top_path)
        fill(top_path, files)
        for sub in range(99):
            sub_path = os.path.join(top_path, f"sub{sub:02d}")
            os.mkdir(sub_path)
            fill(sub_path, files)


if __name__ == "__main__":
    main()

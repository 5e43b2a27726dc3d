#!/usr/bin/env python3
"""Makes the tray's status icons from their SVG sources in assets/images/icon/.

For each status_<n>.svg: PNGs at the icon sizes (status_<n>_<size>.png, drawn by rsvg-convert
from librsvg2-bin) and status_<n>.ico holding all of them as PNG entries. The outputs are
committed; run this again after changing a source.
"""
import pathlib
import shutil
import struct
import subprocess
import sys

SIZES = (16, 20, 24, 32, 48, 256)
ICON_DIR = pathlib.Path(__file__).resolve().parent.parent / "assets" / "images" / "icon"


def render(svg: pathlib.Path, size: int) -> bytes:
    out = svg.with_name(f"{svg.stem}_{size}.png")
    subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size),
                    "--format", "png", "--output", str(out), str(svg)], check=True)
    return out.read_bytes()


def ico(images: list[tuple[int, bytes]]) -> bytes:
    # Header, one directory entry per image, then the images; a 256 size is written as 0.
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, data = b"", b""
    for size, png in images:
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset)
        data += png
        offset += len(png)
    return header + entries + data


def main() -> int:
    if shutil.which("rsvg-convert") is None:
        print("rsvg-convert is missing: apt-get install librsvg2-bin", file=sys.stderr)
        return 1
    sources = sorted(ICON_DIR.glob("status_*.svg"))
    if not sources:
        print(f"no status_*.svg in {ICON_DIR}", file=sys.stderr)
        return 1
    for svg in sources:
        images = [(size, render(svg, size)) for size in SIZES]
        svg.with_suffix(".ico").write_bytes(ico(images))
        print(f"{svg.with_suffix('.ico').relative_to(ICON_DIR.parent.parent.parent)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

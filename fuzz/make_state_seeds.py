#!/usr/bin/env python3
"""Writes seed inputs for the scan-result fuzz targets: node tables and the ISO9660 and
Deep Scan readers' state records, laid out as the readers save them (little-endian,
packed: i32 count, then per node i32 name length, the name, 32 common bytes and the
reader's extra bytes). Usage: make_state_seeds.py OUTDIR; writes OUTDIR/<Target>/*.
Standard library only.
"""
import os
import struct
import sys

FOLDER, DISC_ENTRY, SPECIAL = 0x87, 0x97, 0x85
DIRECTORY = 0x10


def node(name, flags, size, time_or_start, attributes, status, node_id, parent, extra=b""):
    record = struct.pack("<IHIqQHHHII", 0, flags, 0, size, time_or_start, 0, attributes, status,
                         node_id, parent) + extra
    return struct.pack("<i", len(name)) + name + record


def table(nodes):
    return struct.pack("<i", len(nodes)) + b"".join(nodes)


def iso_nodes():
    ext = lambda extent: struct.pack("<I", extent)
    return [
        node(b"ORVTEST(ISO9660)", SPECIAL, 0, 0, DIRECTORY, 1, 0, 0, ext(0)),
        node(b"Lost Files", SPECIAL, 0, 0, DIRECTORY, 8, 1, 0, ext(0)),
        node(b"SUB", FOLDER, 0, 0, DIRECTORY, 1, 0x10000001, 0, ext(0)),
        node(b"README.TXT", DISC_ENTRY, 10, 133000000000000000, 0, 1, 256, 0, ext(1)),
        node(b"IN.TXT", DISC_ENTRY, 5000, 0, 0, 1, 257, 0x10000001, ext(2)),
        node(b"LOOP", FOLDER, 0, 0, DIRECTORY, 1, 0x10000002, 0x10000003, ext(0)),
        node(b"BACK", FOLDER, 0, 0, DIRECTORY, 1, 0x10000003, 0x10000002, ext(0)),
        node(b"ORPHAN.BIN", DISC_ENTRY, 3, 0, 0, 1, 258, 0x777, ext(3)),
        node(b"HUGE.BIN", DISC_ENTRY, 0xFFFFFFFF, 0, 0, 1, 259, 0, ext(0xFFFFFFF0)),
    ]


# The ISO reader's first word when the record of split files follows the node table.
SPLIT_FILES_FOLLOW = 0x10000


def iso_split_files():
    """IN.TXT (node 4, 5000 bytes from sector 2) in three sections out of disc order."""
    sections = [(2, 2048), (0, 2048), (3, 904)]
    return struct.pack("<III", 1, 4, len(sections)) + b"".join(struct.pack("<II", *s) for s in sections)


def iso_state(full_scan, counter, split=False):
    flags = (1 if full_scan else 0) | (SPLIT_FILES_FOLLOW if split else 0)
    return struct.pack("<ii", flags, counter) + table(iso_nodes()) + (iso_split_files() if split else b"")


def deep_nodes():
    return [
        node(b"(Files found via Deep Scan)", SPECIAL, 0, 0, DIRECTORY, 4, 0, 0),
        node(b"Lost Files", SPECIAL, 0, 0, DIRECTORY, 8, 1, 0),
        node(b"PNG Image (2)", FOLDER, 0, 0, DIRECTORY, 1, 2, 0),
        node(b"00000002.png", FOLDER, 3000, 2, 0, 5, 0x1000000, 2),
        node(b"00000009.png", FOLDER, 1 << 40, 9, 0, 5, 0x1000001, 2),
        node(b"stray.bin", FOLDER, 100, 3, 0, 5, 0x1000002, 0x55),
    ]


def fs_info():
    label = b"Deep Scan".ljust(128, b"\0")
    return struct.pack("<HIHQQ", 165, 4, 1, 0, 64) + label + struct.pack("<IIIB", 3, 0, 0, 0)


def disc_nodes(quick):
    key = lambda k: struct.pack("<i", k)
    nodes = [
        node(b"(D:) ORVANE EMU", SPECIAL, 0, 0, DIRECTORY, 1, 0, 0, key(-1)),
        node(b"Lost Files", SPECIAL, 0, 0, DIRECTORY, 8, 1, 0, key(-1)),
        node(b"Audio Tracks", SPECIAL, 0, 0, 0x2010, 1, 10, 0, key(-1)),
    ]
    if quick:
        nodes += [
            node(b"Track01", SPECIAL, 0, 0, 0x1010, 1, 20, 0, key(0)),
            node(b"AudioTrack02.cda", FOLDER, 2352 * 100, 0, 0x4000, 1, 21, 10, key(1)),
        ]
    return nodes


def scan_result(objects):
    """The container: signature, header, the identity of drive 0 holding 4 sectors."""
    signature = bytes.fromhex("15547F0F9FAD4FBCA3A0BD721F414528")
    name = b"(D:) ORVANE EMU"
    saved_at = struct.pack("<8H", 2026, 12, 4, 17, 9, 30, 0, 0)
    identity = struct.pack("<iiiQi", 0, -1, 256, 4, 1) + struct.pack("<iiQQQ", 4, 0, 4, 0, 0)
    return signature + struct.pack("<iii", 4, 256, len(name)) + name + saved_at + identity + objects


def disc_object(quick, entries):
    return struct.pack("<ii", 1, 8) + table(disc_nodes(quick)) + struct.pack("<ii", len(entries), 0 if quick else 1) + \
        b"".join(struct.pack("<iii", *entry[:3]) + entry[3] for entry in entries)


def main():
    out = sys.argv[1]
    seeds = {
        "NodeTableFuzz": {
            "empty": bytes([12]) + table([]),
            "iso": bytes([12]) + table(iso_nodes()),
            "deep": bytes([8]) + table(deep_nodes()),
        },
        "IsoStateFuzz": {
            "quick": b"\0" + iso_state(False, 4),
            "full": b"\1" + iso_state(True, 0),
            "quick-split": b"\0" + iso_state(False, 4, split=True),
        },
        "DeepScanStateFuzz": {
            "finished": struct.pack("<I", 2048) + fs_info() + struct.pack("<iI", 1, 2048) + table(deep_nodes()),
            "odd-sectors": struct.pack("<I", 0) + fs_info() + struct.pack("<iI", 0, 0xFFFFFFFF) + table(deep_nodes()),
        },
        "ScanResultFuzz": {
            "no-files": scan_result(b""),
            "no-objects": scan_result(struct.pack("<i", 0)),
            "quick": scan_result(disc_object(True, [
                (5, 0, 0x10, iso_state(False, 4)),
                (6, 0, 0x20, iso_state(False, 4)),
            ])),
            "quick-split": scan_result(disc_object(True, [
                (5, 0, 0x10, iso_state(False, 4, split=True)),
                (6, 0, 0x20, iso_state(False, 4, split=True)),
            ])),
            "full": scan_result(disc_object(False, [
                (6, -1, 0x20, iso_state(True, 0)),
                (4, -1, 0x04, struct.pack("<I", 2048) + fs_info() + struct.pack("<iI", 1, 2048) + table(deep_nodes())),
            ])),
        },
    }
    for target, files in seeds.items():
        os.makedirs(os.path.join(out, target), exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(out, target, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()

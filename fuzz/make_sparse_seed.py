#!/usr/bin/env python3
"""Writes an image as an input of the sparse-medium fuzz targets (fuzz/support/
SparseMedium.h): u8 mode, u16 sector count, then a record (u16 sector, u16 length,
bytes) per sector that holds anything but zeros, its trailing zeros left out.

    make_sparse_seed.py IMAGE OUT [--sectors N] [--mode M]

--sectors keeps only the first N sectors (the targets take no more than a few
thousand); --mode sets the mode byte (default 0).
"""
import argparse
import struct

SECTOR = 2048


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('image')
    parser.add_argument('out')
    parser.add_argument('--sectors', type=int, default=None)
    parser.add_argument('--mode', type=int, default=0)
    args = parser.parse_args()
    data = open(args.image, 'rb').read()
    sectors = (len(data) + SECTOR - 1) // SECTOR
    if args.sectors is not None:
        sectors = min(sectors, args.sectors)
    sectors = min(sectors, 0xFFFF)
    out = bytearray(struct.pack('<BH', args.mode, sectors))
    for n in range(sectors):
        sector = data[n * SECTOR:(n + 1) * SECTOR].rstrip(b'\0')
        if sector:
            out += struct.pack('<HH', n, len(sector)) + sector
    open(args.out, 'wb').write(bytes(out))


if __name__ == '__main__':
    main()

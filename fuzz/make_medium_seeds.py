#!/usr/bin/env python3
"""Writes seeds for the targets that scan a whole medium, with files laid at sector
starts so that the Deep Scan's recognisers and engines meet them as on a disc.

    make_medium_seeds.py deep OUTDIR FILE...
        DeepScanPassFuzz inputs, one per FILE: the options byte, then the file from
        sector 0, at most 64 KiB of it. Every second seed scans in chunks of 3 sectors,
        leaves every third type out and saves and loads the state; the others use
        the device's chunks.
    make_medium_seeds.py deep-group OUTDIR NAME FILE...
        One DeepScanPassFuzz input holding every FILE, each from a sector start, so
        that open sizes are settled by the next file found.
    make_medium_seeds.py group OUTDIR NAME FILE...
        The same medium as a RecognisersFuzz input: no options byte, sector 0 first.
    make_medium_seeds.py disc OUT [--image IMG] [--data START] [--audio START:LENGTH]...
                              [--claim N] [--unknown K] [--options M] [--files FILE...]
        A DiscObjectFuzz input (fuzz/DiscObjectFuzz.cpp): IMG laid from sector START as
        a data track, audio tracks, then the FILEs from sector starts after the image;
        the table lists the tracks in sector order, the volume claims N of them (default
        as many as listed), and track K (0-based) is one the volume cannot describe.
    make_medium_seeds.py drive OUT IMAGE [--cue CUE] [--map MAP] [--split] [--sectors N]
                               [--command HEX]...
        An EmulatedDriveFuzz input (fuzz/EmulatedDriveFuzz.cpp): the first N sectors of
        IMAGE (2048-byte ones, or 2352-byte ones with a cue sheet), the cue sheet and the
        mapfile as they are, the image split in two files, and each command as hex: the
        transfer length in units of 300 bytes, then the 12-byte command block.
"""
import argparse
import gzip
import os
import struct

SECTOR = 2048
MAX_DEEP_BYTES = 64 * 1024
MAX_DISC_SECTORS = 1024


def read(path):
    data = open(path, 'rb').read()
    return gzip.decompress(data) if path.endswith('.gz') else data


def pad(data):
    return data + b'\0' * (-len(data) % SECTOR)


def lay_files(paths, limit):
    medium = b''
    for path in paths:
        data = pad(read(path))
        if len(medium) + len(data) > limit:
            # A file too long for the medium on its own is cut; the rest wait their turn.
            if medium:
                continue
            data = data[:limit // SECTOR * SECTOR]
        medium += data
    return medium


def sparse(image, mode=0):
    sectors = min(len(image) // SECTOR, 0xFFFF)
    out = bytearray(struct.pack('<BH', mode, sectors))
    for n in range(sectors):
        sector = image[n * SECTOR:(n + 1) * SECTOR].rstrip(b'\0')
        if sector:
            out += struct.pack('<HH', n, len(sector)) + sector
    return bytes(out)


def deep(args):
    for n, path in enumerate(args.files):
        medium = lay_files([path], MAX_DEEP_BYTES - 1)
        name = os.path.basename(path).replace('.gz', '')
        open(os.path.join(args.outdir, name), 'wb').write(bytes([0xC3 if n % 2 else 0x00]) + medium)


def deep_group(args):
    medium = lay_files(args.files, MAX_DEEP_BYTES - 1)
    open(os.path.join(args.outdir, args.name), 'wb').write(bytes([0x00]) + medium)


def group(args):
    open(os.path.join(args.outdir, args.name), 'wb').write(lay_files(args.files, MAX_DEEP_BYTES))


def disc(args):
    image = bytearray()
    tracks = []
    if args.image:
        data = pad(read(args.image))
        start = args.data
        image += b'\0' * (start * SECTOR - len(image))
        image += data
        tracks.append((start, len(data) // SECTOR, 0))
    for audio in args.audio:
        start, length = (int(x) for x in audio.split(':'))
        tracks.append((start, length, 1))
    if args.files:
        image = bytearray(pad(bytes(image)))
        image += lay_files(args.files, MAX_DISC_SECTORS * SECTOR - len(image))
    image = bytes(image[:MAX_DISC_SECTORS * SECTOR])
    tracks.sort()
    claim = len(tracks) if args.claim is None else args.claim
    out = bytearray(struct.pack('<BBBH', args.options, claim, args.cancel, args.raw_readable))
    for i, (start, length, audio) in enumerate(tracks):
        flags = audio | (2 if i == args.unknown else 0)
        out += struct.pack('<HHB', start, length, flags)
    out += sparse(image)
    open(args.out, 'wb').write(bytes(out))


def drive(args):
    sector = 2352 if args.cue else SECTOR
    image = read(args.image)[:args.sectors * sector]
    cue = read(args.cue) if args.cue else b''
    mapfile = read(args.map) if args.map else b''
    options = (1 if args.cue else 0) | (2 if args.map else 0) | (4 if args.split else 0)
    commands = [bytes.fromhex(c) for c in args.command]
    if any(len(c) != 13 for c in commands):
        raise SystemExit('a command is 13 bytes: the length, then the command block')
    out = bytearray(struct.pack('<BH', options, len(cue)) + cue + struct.pack('<H', len(mapfile)) + mapfile)
    out += bytes([len(commands)]) + b''.join(commands) + image
    open(args.out, 'wb').write(bytes(out))


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest='kind', required=True)
    p = sub.add_parser('deep')
    p.add_argument('outdir')
    p.add_argument('files', nargs='+')
    p = sub.add_parser('deep-group')
    p.add_argument('outdir')
    p.add_argument('name')
    p.add_argument('files', nargs='+')
    p = sub.add_parser('group')
    p.add_argument('outdir')
    p.add_argument('name')
    p.add_argument('files', nargs='+')
    p = sub.add_parser('disc')
    p.add_argument('out')
    p.add_argument('--image')
    p.add_argument('--data', type=int, default=0)
    p.add_argument('--audio', action='append', default=[])
    p.add_argument('--claim', type=int)
    p.add_argument('--unknown', type=int, default=-1)
    p.add_argument('--options', type=int, default=0)
    p.add_argument('--cancel', type=int, default=0)
    p.add_argument('--raw-readable', type=int, default=0xFFFF)
    p.add_argument('--files', nargs='*', default=[])
    p = sub.add_parser('drive')
    p.add_argument('out')
    p.add_argument('image')
    p.add_argument('--cue')
    p.add_argument('--map')
    p.add_argument('--split', action='store_true')
    p.add_argument('--sectors', type=int, default=48)
    p.add_argument('--command', action='append', default=[])
    args = parser.parse_args()
    {'deep': deep, 'deep-group': deep_group, 'group': group, 'disc': disc, 'drive': drive}[args.kind](args)


if __name__ == '__main__':
    main()

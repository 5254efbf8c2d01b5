#!/usr/bin/env bash
# Makes the fuzz targets' seed inputs in OUTDIR/<Target>/ from the project's fixture
# scripts and tools, and copies the few seeds kept in fuzz/seeds/. Everything here is
# cheap and made afresh at each run; nothing made here is committed.
# Usage: make_seeds.sh OUTDIR [MAKE_STATE_SEEDS]
# MAKE_STATE_SEEDS is the built fuzz/MakeStateSeeds program; without it the reader
# state target gets no seeds from real scans.
# A missing tool or a failing fixture script leaves its seeds out, on a developer's
# partial machine; under ORVANE_REQUIRE_TOOLS=1 (scripts/test sets it, having installed
# every tool) it fails the run instead, as it fails the tests.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
fixtures="$here/../tests/fixtures"
out="$1"
state_maker="${2:-}"
work="$out/.work"
rm -rf "$work"
mkdir -p "$work"
for target in CueSheetFuzz DdrescueMapFuzz IsoSectorFuzz IsoImageFuzz NodeTableFuzz IsoStateFuzz \
              DeepScanStateFuzz DeviceRepliesFuzz RecognisersFuzz BlockReaderFuzz UdfImageFuzz FatImageFuzz \
              ReaderStateFuzz DeepScanNamingFuzz SgIoFuzz CueFileFuzz ScanResultFuzz \
              CameraRawJpegFuzz RtfPlainTextFuzz FileMaskFuzz DeepScanPassFuzz DiscObjectFuzz EmulatedDriveFuzz; do
  mkdir -p "$out/$target"
done
cp -r "$here/seeds/." "$out/"

# Says why the seeds of a step are left out; under ORVANE_REQUIRE_TOOLS=1 it ends the run.
left_out() {
  echo "make_seeds.sh: $1" >&2
  if [ "${ORVANE_REQUIRE_TOOLS:-0}" = 1 ]; then exit 1; fi
  return 1
}
have() { command -v "$1" >/dev/null 2>&1 || left_out "$1 is missing: its seeds are left out"; }

# Scan-result records.
python3 "$here/make_state_seeds.py" "$out"

# ISO9660 and Joliet images of a small tree; the image target takes the medium from
# sector 16 on, the sector target single sectors of it.
if have genisoimage; then
  tree="$work/tree"
  mkdir -p "$tree/SUB/DEEP"
  printf 'hello\n' > "$tree/README.TXT"
  printf 'inner file\n' > "$tree/SUB/IN.TXT"
  head -c 5000 /dev/zero | tr '\0' 'x' > "$tree/SUB/DEEP/LONG NAME with spaces.dat"
  : > "$tree/EMPTY.BIN"
  for kind in iso joliet rockridge; do
    bash "$fixtures/make-iso-image.sh" "$kind" "$tree" "$work/$kind.iso"
    python3 - "$work/$kind.iso" "$out/IsoImageFuzz/$kind" "$out/IsoSectorFuzz/$kind" <<'PY'
import sys
image = open(sys.argv[1], "rb").read()[16 * 2048:]
# Trailing padding sectors (zeros) teach nothing and slow every run.
end = (len(image.rstrip(b"\0")) + 2047) // 2048 * 2048
open(sys.argv[2], "wb").write(image[:end])
for n in range(end // 2048):
    sector = image[n * 2048:(n + 1) * 2048]
    if sector.strip(b"\0"):
        open("%s-%02d" % (sys.argv[3], n), "wb").write(sector)
PY
  done
  # A cue sheet as the fixture script writes one.
  python3 "$fixtures/make_cue_bin.py" --out-dir "$work" --name fixture --iso "$work/iso.iso" --audio @600 >/dev/null
  cp "$work/fixture.cue" "$out/CueSheetFuzz/fixture.cue"
fi

# A mapfile as ddrescue writes it, over a copy with a read error in the middle.
if have ddrescue; then
  head -c 65536 /dev/urandom > "$work/disc.img"
  ddrescue -q -i 8192 -s 16384 "$work/disc.img" "$work/copy.img" "$work/copy.map" || true
  [ -f "$work/copy.map" ] && cp "$work/copy.map" "$out/DdrescueMapFuzz/ddrescue.map"
fi

# Discs for the emulated drive: a plain image, and cue sheets over raw sectors as the
# fixture script writes them (a data track, then audio tracks with pregaps; the same as
# MODE2; a data and an audio track in two files; a file that is not there), bare and
# with mapfiles ddrescue wrote while copying parts of them (one pass, and two passes
# that end inside sectors); and, beyond what the engine sends, INQUIRY, READ TOC in MSF
# form and its session format, READ CD of user data and of an expected sector type,
# READ TRACK INFORMATION by address, TEST UNIT READY, an unknown command and a READ(10)
# longer than the buffer.
if [ -f "$work/iso.iso" ]; then
  drive="$out/EmulatedDriveFuzz"
  head -c $((24 * 2048)) "$work/iso.iso" > "$work/plain.iso"
  python3 "$fixtures/make_cue_bin.py" --out-dir "$work" --name drive --iso "$work/plain.iso" --audio @2000 \
    --audio @900 --pregap 3 >/dev/null
  sed 's/drive\.bin/disc.bin/' "$work/drive.cue" > "$work/disc.cue"
  sed 's/MODE1/MODE2/' "$work/disc.cue" > "$work/mode2.cue"
  printf 'FILE "disc.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\nFILE disc2.bin BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n' \
    > "$work/two.cue"
  printf 'FILE "gone.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n' > "$work/gone.cue"
  commands=(--command 01120000002400000000000000 --command 03430200000000000324000000
    --command 0143000100000000000c000000 --command 10be0000000001000002100000
    --command 08be0400000014000001f80000 --command 01520000000005000030000000
    --command 00000000000000000000000000 --command 01a80000000000000000000000)
  drive_seed() { python3 "$here/make_medium_seeds.py" drive "$@"; }
  drive_seed "$drive/plain" "$work/plain.iso" "${commands[@]}"
  drive_seed "$drive/cue" "$work/drive.bin" --cue "$work/disc.cue" --sectors 40 "${commands[@]}"
  drive_seed "$drive/mode2" "$work/drive.bin" --cue "$work/mode2.cue" --sectors 40
  drive_seed "$drive/two-files" "$work/drive.bin" --cue "$work/two.cue" --split --sectors 40 \
    --command 3c280000000000000010000000
  drive_seed "$drive/gone" "$work/drive.bin" --cue "$work/gone.cue" --sectors 4 "${commands[@]}"
  if have ddrescue; then
    ddrescue -q -i 8192 -s 16384 "$work/plain.iso" "$work/plain-copy" "$work/plain.map" || true
    ddrescue -q -s 6000 "$work/plain.iso" "$work/plain-copy2" "$work/plain2.map" || true
    ddrescue -q -i 30000 -s 9000 "$work/plain.iso" "$work/plain-copy2" "$work/plain2.map" || true
    ddrescue -q -i $((5 * 2352)) -s $((12 * 2352)) "$work/drive.bin" "$work/drive-copy" "$work/drive.map" || true
    [ -f "$work/plain.map" ] && drive_seed "$drive/plain-map" "$work/plain.iso" --map "$work/plain.map"
    [ -f "$work/plain2.map" ] && drive_seed "$drive/plain-two-passes" "$work/plain.iso" --map "$work/plain2.map" \
      "${commands[@]}"
    [ -f "$work/drive.map" ] && drive_seed "$drive/cue-map" "$work/drive.bin" --cue "$work/disc.cue" \
      --map "$work/drive.map" --sectors 40 "${commands[@]}"
  fi
fi

# Samples of every streaming type, as the recognisers' tests make them.
if bash "$fixtures/make_raw_samples.sh" "$work/raw" >/dev/null 2>&1 ||
  left_out "make_raw_samples.sh failed: the minimal samples stand in"; then
  cp "$work/raw/samples/"* "$out/RecognisersFuzz/"
else
  mkdir -p "$work/minimal"
  python3 "$fixtures/make_minimal_raw_samples.py" "$work/minimal" >/dev/null
  cp "$work/minimal/"* "$out/RecognisersFuzz/"
fi
streaming=("$out/RecognisersFuzz"/*)

# Samples of the types that walk a file's structure (JPEG, GIF, Photoshop, Paint Shop
# Pro, CRW, MP3, the MP4 family, HTML, XML, text) as their tests make them, and the
# shared engines' samples, each cut to what the target takes; and media of several
# run together from sector starts, so that where one file ends the next one begins.
engine="$fixtures/engine_samples"
recognisers="$out/RecognisersFuzz"
walk=()
if bash "$fixtures/make_walk_samples.sh" "$work/walk" >/dev/null 2>&1 ||
  left_out "make_walk_samples.sh failed: no walking types' samples"; then
  walk=("$work/walk/samples/"*)
fi
python3 - "$recognisers" "${walk[@]}" "$engine"/* <<'PY'
import gzip, os, sys
for path in sys.argv[2:]:
    data = open(path, "rb").read()
    if path.endswith(".gz"):
        data = gzip.decompress(data)
    open(os.path.join(sys.argv[1], os.path.basename(path).removesuffix(".gz")), "wb").write(data[:65536])
PY
if [ ${#walk[@]} -gt 0 ]; then
  w="$work/walk/samples"
  group() { python3 "$here/make_medium_seeds.py" group "$recognisers" "$@"; }
  group jpegs "$w/preview.jpg" "$w/exif.jpg" "$w/base.jpg" "$w/prog.jpg"
  group markup "$w/page.htm" "$w/spaced.htm" "$w/wide.htm" "$w/note.xml" "$w/doctype.xml" "$w/wide.xml" \
    "$w/short.txt" "$w/catalog.xml" "$w/readme.txt" "$w/long.htm" "$w/widelong.htm"
  group mp4 "$w/isom.mp4" "$w/msnv.mp4" "$w/audio.m4a" "$w/v4.3gp"
  group pictures "$w/image.psp" "$w/still.gif" "$w/old.gif" "$w/anim.gif" "$w/rle.psd"
  group sounds "$w/short.mp3" "$w/v5.3gp"
fi

# UDF media: the generator's write-once volumes (both table forms, a rewritten file,
# an older session, embedded entries, a file with holes whose descriptors go on in
# blocks of their own) and one mkudffs made, as sparse media. Mode 6
# (bits 1-2 = 3) also saves and loads the Full Scan's state.
sparse() { python3 "$here/make_sparse_seed.py" "$@"; }
tree="$work/udftree"
mkdir -p "$tree/sub"
printf 'hello\n' > "$tree/a.txt"
head -c 5000 /dev/zero | tr '\0' 'u' > "$tree/sub/b.bin"
: > "$tree/empty"
n=0
for options in "--vat 200" "--vat 150 --efe" "--vat none" "--vat 200 --rewrite a.txt --rewrite sub/b.bin" \
               "--vat 150 --old-session --embed 600" "--vat none --fragment --embed 100" \
               "--vat none --max-extent 2048 --aed 2 --hole sub/b.bin:1:2 --hole sub/b.bin:2:1"; do
  n=$((n + 1))
  # shellcheck disable=SC2086
  python3 "$fixtures/make_udf_image.py" "$tree" "$work/udf$n.img" $options
  sparse "$work/udf$n.img" "$out/UdfImageFuzz/generated-$n" --mode $(( (n % 4) * 2 ))
  [ -n "$state_maker" ] && "$state_maker" "$work/udf$n.img" "$out/ReaderStateFuzz"
done
if have mkudffs; then
  truncate -s 1M "$work/mkudffs.img"
  if mkudffs --blocksize=2048 --media-type=hd "$work/mkudffs.img" >/dev/null 2>&1 ||
    left_out "mkudffs failed: no mkudffs medium"; then
    sparse "$work/mkudffs.img" "$out/UdfImageFuzz/mkudffs"
  fi
fi

# FAT media made by mkfs.fat and mtools on 2048-byte sectors; of FAT32, which needs
# 140 MB, the first sectors: boot sectors, tables, root and the first files.
if have mkfs.fat && have mcopy; then
  export MTOOLS_SKIP_CHECK=1
  for bits in 12 16 32; do
    img="$work/fat$bits.img"
    case $bits in 12) size=4M ;; 16) size=16M ;; 32) size=140M ;; esac
    truncate -s "$size" "$img"
    mkfs.fat -F "$bits" -S 2048 -s 1 -n "FUZZ$bits" "$img" >/dev/null
    mmd -i "$img" ::/DIR ::/DIR/INNER
    mcopy -i "$img" "$tree/a.txt" ::/README.TXT
    mcopy -i "$img" "$tree/sub/b.bin" "::/DIR/A long file name.bin"
    mcopy -i "$img" "$tree/a.txt" ::/DIR/INNER/deleted.txt
    mdel -i "$img" ::/DIR/INNER/deleted.txt
    sparse "$img" "$out/FatImageFuzz/fat$bits" --sectors 1024 --mode 6
    [ -n "$state_maker" ] && head -c $((1024 * 2048)) "$img" > "$work/fat$bits-head.img" &&
      "$state_maker" "$work/fat$bits-head.img" "$out/ReaderStateFuzz"
  done
fi

# Cue FILE lookups: files and the name asked for, one a line.
printf 'isofs-m1.bin\nother.bin\nISOFS-M1.BIN' > "$out/CueFileFuzz/windows-case"
printf 'disc.bin\nDISC.BIN\ndisc.BIN' > "$out/CueFileFuzz/two-match"
printf 'disc.bin\nC:\\rips\\DISC.bin' > "$out/CueFileFuzz/windows-path"

# Sizing and naming, and SG_IO completions: a few arbitrary starts.
head -c 256 /dev/urandom > "$out/DeepScanNamingFuzz/random"
printf 'jpg\0JPEG image' > "$out/DeepScanNamingFuzz/plain"
head -c 256 /dev/urandom > "$out/SgIoFuzz/random"
printf '\x28\0\0\0\0\x10\0\0\x01\0\0\0\0\0\0\0\x0a\x01' > "$out/SgIoFuzz/read10"

# Camera raws: exiftool's TIFF structures carrying a real JPEG, in both byte orders.
if have exiftool && have convert; then
  if bash "$fixtures/make_raw_preview_samples.sh" "$work/camera_raw" >/dev/null 2>&1 ||
    left_out "make_raw_preview_samples.sh failed: no camera raw seeds"; then
    cp "$work/camera_raw/tiff_raw_le.raw" "$work/camera_raw/tiff_raw_be.raw" "$out/CameraRawJpegFuzz/"
  fi
fi

# Media for the Deep Scan pass: each of the shared engines' samples (compound
# documents, TIFF and camera raws, Office and OpenDocument archives, ASF) and of the
# walking types' on a medium of its own, and a few media holding several files, each
# from a sector start.
medium() { python3 "$here/make_medium_seeds.py" "$@"; }
deep="$out/DeepScanPassFuzz"
medium deep "$deep" "$engine"/*
[ ${#walk[@]} -gt 0 ] && medium deep "$deep" "${walk[@]}"
medium deep-group "$deep" tiff "$engine"/*.tif "$engine"/*.cr2 "$engine"/*.nef "$engine"/*.orf "$engine"/*.pef
medium deep-group "$deep" documents "$engine"/note.doc "$engine"/sheet.xls "$engine"/report.docx "$engine"/letter.odt
medium deep-group "$deep" streaming "${streaming[@]:0:12}"

# Discs for the disc object: a data track of each file system (the ISO9660 one with
# engine samples after it, for the Deep Scan), audio tracks (some cut short by
# unreadable raw sectors, one written with a cancel), a table that claims more tracks
# than it has, and one track the volume cannot describe.
disc="$out/DiscObjectFuzz"
some=("$engine"/note.doc "$engine"/single_strip.tif "$engine"/report.docx "$engine"/letter.odt "$engine"/tone.wma)
[ -f "$work/iso.iso" ] && medium disc "$disc/iso" --image "$work/iso.iso" --options 3 --files "${some[@]}"
[ -f "$work/joliet.iso" ] && medium disc "$disc/audio-then-data" --audio 0:20 --image "$work/joliet.iso" --data 40 \
  --options 3
[ -f "$work/rockridge.iso" ] && medium disc "$disc/claims-more" --audio 0:12 --image "$work/rockridge.iso" \
  --data 30 --claim 120 --unknown 0 --options 4
medium disc "$disc/audio-unreadable" --audio 0:40 --audio 40:7 --raw-readable 20 --options 1 \
  --files "${some[@]}"
medium disc "$disc/audio-cancelled" --audio 0:40 --cancel 2 --options 1 --files "${some[@]}"
[ -f "$work/udf1.img" ] && medium disc "$disc/udf" --image "$work/udf1.img" --options 3
[ -f "$work/mkudffs.img" ] && medium disc "$disc/mkudffs" --image "$work/mkudffs.img"
[ -f "$work/fat12.img" ] && medium disc "$disc/fat12" --image "$work/fat12.img" --options 2

rm -rf "$work"

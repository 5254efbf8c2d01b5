#!/usr/bin/env bash
# Makes the fuzz targets' seed inputs in OUTDIR/<Target>/ from the project's fixture
# scripts and tools, and copies the few seeds kept in fuzz/seeds/. Everything here is
# cheap and made afresh at each run; nothing made here is committed.
# Usage: make_seeds.sh OUTDIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
fixtures="$here/../tests/fixtures"
out="$1"
work="$out/.work"
rm -rf "$work"
mkdir -p "$work"
for target in CueSheetFuzz DdrescueMapFuzz IsoSectorFuzz IsoImageFuzz NodeTableFuzz IsoStateFuzz \
              DeepScanStateFuzz DeviceRepliesFuzz RecognisersFuzz BlockReaderFuzz ScanResultFuzz \
              CameraRawJpegFuzz; do
  mkdir -p "$out/$target"
done
cp -r "$here/seeds/." "$out/"

have() { command -v "$1" >/dev/null 2>&1; }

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

# Samples of every streaming type, as the recognisers' tests make them.
if bash "$fixtures/make_raw_samples.sh" "$work/raw" >/dev/null 2>&1; then
  cp "$work/raw/samples/"* "$out/RecognisersFuzz/"
else
  mkdir -p "$work/minimal"
  python3 "$fixtures/make_minimal_raw_samples.py" "$work/minimal" >/dev/null
  cp "$work/minimal/"* "$out/RecognisersFuzz/"
fi

# Camera raws: exiftool's TIFF structures carrying a real JPEG, in both byte orders.
if have exiftool && have convert; then
  bash "$fixtures/make_raw_preview_samples.sh" "$work/camera_raw" >/dev/null 2>&1 &&
    cp "$work/camera_raw/tiff_raw_le.raw" "$work/camera_raw/tiff_raw_be.raw" "$out/CameraRawJpegFuzz/"
fi

rm -rf "$work"

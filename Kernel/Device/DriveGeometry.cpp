/*
 * Merges the drive's separate answers into one geometry, using them to refine a sector total that
 * whole cylinders give only roughly.
 */
#include "Kernel/Device/DriveGeometry.h"

VolumeGeometry ComputeDriveGeometry(const DriveAnswers& answers) {
  u64 cylinders;
  u32 tracksPerCylinder;
  u32 sectorsPerTrack;
  u32 bytesPerSector;
  if (answers.driveGeometry) {
    cylinders = static_cast<u64>(answers.driveGeometry->cylinders);
    tracksPerCylinder = answers.driveGeometry->tracksPerCylinder;
    sectorsPerTrack = answers.driveGeometry->sectorsPerTrack;
    bytesPerSector = answers.driveGeometry->bytesPerSector;
  } else {
    bytesPerSector = 2048;
    sectorsPerTrack = 32;
    tracksPerCylinder = 64;
    // Rounds down, so 5000 sectors give 2 cylinders; the capacity then lies between 4096 and 6144
    // and becomes the total below.
    cylinders = answers.capacity / 2048;
  }

  // A drive's figures are untrusted; unsigned arithmetic keeps an absurd answer from
  // being undefined, and the checks below then simply fail to match.
  u64 perCylinder = u64{tracksPerCylinder} * sectorsPerTrack;
  u64 total = cylinders * perCylinder;
  u64 upper = (cylinders + 1) * perCylinder;
  // With 10 cylinders of 2048 sectors the range is 20480 to 22528: a capacity of 21000 is taken,
  // then a length of 21500 replaces it, while 20900 would be ignored.
  if (answers.capacity >= total && answers.capacity <= upper) total = answers.capacity;
  if (answers.lengthSectors >= total && answers.lengthSectors <= upper) total = answers.lengthSectors;

  VolumeGeometry geometry{};
  geometry.cylinders = static_cast<u32>(cylinders);
  geometry.tracksPerCylinder = tracksPerCylinder;
  geometry.sectorsPerTrack = sectorsPerTrack;
  geometry.bytesPerSector = bytesPerSector;
  geometry.totalSectors = total;
  geometry.total512Units = u64{bytesPerSector / 512} * total;
  return geometry;
}

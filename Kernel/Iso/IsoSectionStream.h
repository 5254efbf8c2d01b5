// The stream over a file whose sections do not follow each other on the disc. Its runs
// count the 2048-byte sectors of ISO9660, and every volume reads sectors of that size
// whatever sector size its geometry states (512 for an optical drive that does not say
// 2048, none when the query fails); the stream reads the volume as such, so a file's
// bytes are the same whether it lies in one run or in sections.
#pragma once

class IFileStream;
class IVolumeIO;
class KExtentList;
struct FileNode;

// A stream over runs (2048-byte sectors, in the order of the file's bytes) of volume,
// which must outlive it; node gives the name and the size. Null without memory. The
// caller owns the stream.
IFileStream* OpenIsoSectionStream(const FileNode* node, IVolumeIO* volume, const KExtentList& runs);

// The header tests of the streaming recognisers: pure functions over one sector, each
// rejecting on its fixed bytes first and reading nothing outside the sector.
#pragma once

#include "Recognisers/HeaderVerdict.h"
#include "Recognisers/SectorView.h"

HeaderVerdict TestAVIHeader(const SectorView& sector);
HeaderVerdict TestBMPHeader(const SectorView& sector);
HeaderVerdict TestCABHeader(const SectorView& sector);
HeaderVerdict TestCAMHeader(const SectorView& sector);
HeaderVerdict TestCDRHeader(const SectorView& sector);
HeaderVerdict TestCHMHeader(const SectorView& sector);
HeaderVerdict TestCURHeader(const SectorView& sector);
HeaderVerdict TestDBXHeader(const SectorView& sector);
HeaderVerdict TestDWGHeader(const SectorView& sector);
HeaderVerdict TestEMFHeader(const SectorView& sector);
HeaderVerdict TestHLPHeader(const SectorView& sector);
HeaderVerdict TestICOHeader(const SectorView& sector);
HeaderVerdict TestMRWHeader(const SectorView& sector);
HeaderVerdict TestPCXHeader(const SectorView& sector);
HeaderVerdict TestPDFHeader(const SectorView& sector);
HeaderVerdict TestPNGHeader(const SectorView& sector);
HeaderVerdict TestPSTHeader(const SectorView& sector);
HeaderVerdict TestRAFHeader(const SectorView& sector);
HeaderVerdict TestRARHeader(const SectorView& sector);
HeaderVerdict TestRDCHeader(const SectorView& sector);
HeaderVerdict TestSWFHeader(const SectorView& sector);
HeaderVerdict TestWAVHeader(const SectorView& sector);
HeaderVerdict TestWMFHeader(const SectorView& sector);
HeaderVerdict TestX3FHeader(const SectorView& sector);
HeaderVerdict TestXCFHeader(const SectorView& sector);
HeaderVerdict TestZIPHeader(const SectorView& sector);

// Icons and cursors share one directory: a 6-byte header whose u16 at 2 is the kind (1
// icon, 2 cursor) and whose byte 4 counts the 16-byte entries that follow. The size is
// the header, the directory and every entry's image bytes; entries must lie inside the
// sector and have a width and a height of 1 to 127.
HeaderVerdict TestIconDirectory(const SectorView& sector, uint8_t kind);

// The number "/L " gives in a PDF's first sector, as a signed long integer is read after
// optional white space; 0 when the text does not occur before the first zero byte.
int64_t FindPDFLengthField(const SectorView& sector);

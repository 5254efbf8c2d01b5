/*
 * Holds one constant row per Deep Scan type, with the texts, default maximum and size-limits rule
 * that KRawFileTypeBase reads through GetRawFileTypeRow. A row is found by its position alone:
 * none stores its index, so the order must match RawFileTypeIndex, and the numbers in the trailing
 * comments are only an aid to the reader. The static_assert catches a missing or surplus row, but
 * not two swapped ones, which would compile and give each type the other's texts and limits. A new
 * type therefore needs an enumerator, a raised kRawFileTypeTableSize and a row at the matching
 * position.
 */
#include "Base/RawFileTypeTable.h"

#include <iterator>

namespace {

// clang-format off
constexpr RawFileTypeRow kRows[] = {
    {"KTIFFFileType", "TIFF Image File", "tif", 0x2000000, RawLimitsRule::Camera},  // 0
    {"KNEFFileType", "Nikon NEF File", "nef", 0x2000000, RawLimitsRule::Camera},  // 1
    {"KPEFFileType", "Pentax PEF File", "pef", 0x2000000, RawLimitsRule::Camera},  // 2
    {"KSRFFileType", "SONY SRF File", "srf", 0x2000000, RawLimitsRule::Camera},  // 3
    {"KDCRFileType", "Kodak DCR File", "dcr", 0x2000000, RawLimitsRule::Camera},  // 4
    {"KMRWFileType", "Minolta Raw picture", "mrw", 0x2000000, RawLimitsRule::Camera},  // 5
    {"KCRWFileType", "Canon CRW File", "crw", 0x2000000, RawLimitsRule::Default},  // 6
    {"KRAFFileType", "Raw Fujifilm picture", "raf", 0x2000000, RawLimitsRule::Camera},  // 7
    {"KRDCFileType", "Rollei picture", "rdc", 0x2000000, RawLimitsRule::Camera},  // 8
    {"KX3FFileType", "Sigma/Foveon X3 raw picture", "x3f", 0x2000000, RawLimitsRule::Camera},  // 9
    {"KXCFFileType", "Gimp XCF File", "xcf", 0x2000000, RawLimitsRule::Camera},  // 10
    {"KCR2FileType", "Canon CR2 File", "cr2", 0x2000000, RawLimitsRule::Camera},  // 11
    {"KOrfFileType", "Olympus RAW Picture", "orf", 0x2000000, RawLimitsRule::Camera},  // 12
    {"KCAMFileType", "Casio QV Digital Camera Image", "cam", kNoDefaultMaximum, RawLimitsRule::Casio},  // 13
    {"KWordFileType", "Office WORD Document", "doc", kNoDefaultMaximum, RawLimitsRule::Default},  // 14
    {"KExcelFileType", "Office Excel Document", "xls", kNoDefaultMaximum, RawLimitsRule::Default},  // 15
    {"KPowerPointFileType", "Office PowerPoint Document", "ppt", kNoDefaultMaximum, RawLimitsRule::Default},  // 16
    {"KVisioFileType", "Office VISIO Document", "vsd", kNoDefaultMaximum, RawLimitsRule::Default},  // 17
    {"KProjectFileType", "Office Project Document", "mpp", kNoDefaultMaximum, RawLimitsRule::Default},  // 18
    {"KPublisherFileType", "Office Publisher Document", "pub", kNoDefaultMaximum, RawLimitsRule::Default},  // 19
    {"KASFFilesFileType", "ASF Files", "asf", kNoDefaultMaximum, RawLimitsRule::Default},  // 20
    {"KWMAFileType", "Window Media Audio File", "wma", kNoDefaultMaximum, RawLimitsRule::Default},  // 21
    {"KWMVFileType", "Windows Media Video File", "wmv", kNoDefaultMaximum, RawLimitsRule::Default},  // 22
    {"KMP3FileType", "MPEG Audio Layer 3", "mp3", 0x4000000, RawLimitsRule::Default},  // 23
    {"KWAVFileType", "WAVE Sound", "wav", 0x2000000, RawLimitsRule::Default},  // 24
    {"KAVIFileType", "AVI Clip", "avi", 0x20000000, RawLimitsRule::Default},  // 25
    {"KHTMLFileType", "HTML file", "htm", 0x100000, RawLimitsRule::Default},  // 26
    {"KXMLFileType", "XML file", "xml", 0x1000000, RawLimitsRule::Default},  // 27
    {"KTXTFileType", "text file", "txt", 0x10000, RawLimitsRule::Default},  // 28
    {"KHLPFileType", "Help File", "hlp", 0x7FFFFFFF, RawLimitsRule::Default},  // 29
    {"KCHMFileType", "CHM File", "chm", 0x7FFFFFFF, RawLimitsRule::Default},  // 30
    {"KPDFFileType", "Adobe PDF file", "pdf", 0xA00000, RawLimitsRule::Default},  // 31
    {"KPSTFileType", "Outlook Data File", "pst", 0x7FFFFFFF, RawLimitsRule::Default},  // 32
    {"KDBXFileType", "Outlook Express Data File", "dbx", 0x7FFFFFFF, RawLimitsRule::Default},  // 33
    {"KDWGFileType", "Autocad Drawing file", "dwg", 0x7FFFFFFF, RawLimitsRule::Default},  // 34
    {"KPSDFileType", "Adobe Photoshop", "psd", 0x7FFFFFFF, RawLimitsRule::Default},  // 35
    {"KCDRFileType", "Coreldraw Files", "cdr", 0x7FFFFFFF, RawLimitsRule::Default},  // 36
    {"KPSPFileType", "Paint Shop Pro", "psp", 0x7FFFFFFF, RawLimitsRule::Default},  // 37
    {"KPCXFileType", "Paintbrush file", "pcx", 0xA00000, RawLimitsRule::Default},  // 38
    {"KJPGFileType", "JPEG Graphics file", "jpg", 0x4000000, RawLimitsRule::Default},  // 39
    {"KJPGCameraFileType", "JPEG Camera file", "jpg", 0x4000000, RawLimitsRule::Default},  // 40
    {"KGIFFileType", "GIF Files", "gif", 0x40000, RawLimitsRule::Default},  // 41
    {"KWMFFileType", "WMF Image", "wmf", 0x200000, RawLimitsRule::Default},  // 42
    {"KEMFFileType", "Enhanced Metafiles", "emf", 0x200000, RawLimitsRule::Default},  // 43
    {"KPNGFileType", "PNG Image", "png", 0xA00000, RawLimitsRule::Default},  // 44
    {"KSWFFileType", "SWF File", "swf", 0x200000, RawLimitsRule::Default},  // 45
    {"KBMPFileType", "Bitmap Image", "bmp", 0x3200000, RawLimitsRule::Default},  // 46
    {"KCURFileType", "Cursor file", "cur", 0x100000, RawLimitsRule::Default},  // 47
    {"KICOFileType", "Icon file", "ico", 0x100000, RawLimitsRule::Default},  // 48
    {"KZIPFileType", "ZIP file", "zip", 0x7FFFFFFF, RawLimitsRule::Default},  // 49
    {"KRARFileType", "WinRAR File", "rar", 0x7FFFFFFF, RawLimitsRule::Default},  // 50
    {"KCABFileType", "CAB File", "cab", 0x7FFFFFFF, RawLimitsRule::Default},  // 51
    {"KDOCXFileType", "Office2007 Word Document", "docx", kNoDefaultMaximum, RawLimitsRule::Default},  // 52
    {"KXLSXFileType", "Office2007 Excel Document", "xlsx", kNoDefaultMaximum, RawLimitsRule::Default},  // 53
    {"KPPTXFileType", "Office2007 PowerPoint Document", "pptx", kNoDefaultMaximum, RawLimitsRule::Default},  // 54
    {"KODTFileType", "OpenOffice2 Text File", "odt", kNoDefaultMaximum, RawLimitsRule::Default},  // 55
    {"KODSFileType", "OpenOffice2 Spreadsheet File", "ods", kNoDefaultMaximum, RawLimitsRule::Default},  // 56
    {"KODPFileType", "OpenOffice2 Presentation File", "odp", kNoDefaultMaximum, RawLimitsRule::Default},  // 57
    {"KODGFileType", "OpenOffice2 Drawing File", "odg", kNoDefaultMaximum, RawLimitsRule::Default},  // 58
    {"KODBFileType", "OpenOffice2 DataBase File", "odb", kNoDefaultMaximum, RawLimitsRule::Default},  // 59
    {"K3GPFileType", "3GP Video File", "3gp", 0x7FFFFFFF, RawLimitsRule::Default},  // 60
    {"KM4AFileType", "MP4 Audio File", "m4a", 0x7FFFFFFF, RawLimitsRule::Default},  // 61
    {"KMP4FileType", "MP4 Video File", "mp4", 0x7FFFFFFF, RawLimitsRule::Default},  // 62
};
// clang-format on

static_assert(std::size(kRows) == kRawFileTypeTableSize);

}  // namespace

// Hands out a pointer into static constant storage, so the caller never frees it and may keep it
// while this module stays loaded, as KRawFileTypeBase does in m_pRow. For example, kRawTypeJPG is
// 39 and gives the row with jpg and 0x4000000 (64 MiB); kRawTypeJPGCamera, 40, gives the same
// extension and maximum under another description, so an extension does not identify a type. Rows
// such as kRawTypeWord's carry kNoDefaultMaximum, which is 0 and stands for no limit, not for zero
// bytes; GetDefaultMaxFileSize makes that conversion.
const RawFileTypeRow* GetRawFileTypeRow(int32_t index) {
  // The parameter is a plain int32_t, so values outside the enumeration can arrive, and
  // kRawFileTypeTableSize itself is an enumerator that names no row. Indexes 0 to 62 are valid: 62
  // gives the MP4 video row, while -1 and 63 both give null. Both bounds are tested before the
  // array is touched, because indexing outside it is undefined behaviour. The caller has to handle
  // the null; KRawFileTypeBase does so by falling back to its own empty row.
  if (index < 0 || index >= kRawFileTypeTableSize) return nullptr;
  // The static_assert ties the length of kRows to the bound just tested, so an index that gets
  // here has a row.
  return &kRows[index];
}

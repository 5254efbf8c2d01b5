#include "Factory/RawFileTypeCreatorTable.h"

#include <iterator>
#include <new>

// Recogniser headers go here, one per line.
#include "Engines/Asf/AsfProxies.h"
#include "Engines/Ole/OleProxies.h"
#include "Engines/Tiff/KOrfFileType.h"
#include "Engines/Tiff/TiffProxies.h"
#include "Engines/Zip/ZipProxies.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/WalkCreators.h"

namespace {

template <class FileType>
IRawFileType* Create() {
  return new (std::nothrow) FileType();
}

// One line per recogniser that scans, in the order of the type table
// (Base/RawFileTypeTable.h), for example:
//     &Create<KGIFFileType>,
// Only recognisers that really scan belong here: the factory offers every line.
constexpr RawFileTypeCreator kCreators[] = {
    &Create<KTIFFFileType>,
    &Create<KNEFFileType>,
    &Create<KPEFFileType>,
    &Create<KSRFFileType>,
    &Create<KDCRFileType>,
    &CreateMRWFileType,
    &CreateCRWFileType,
    &CreateRAFFileType,
    &CreateRDCFileType,
    &CreateX3FFileType,
    &CreateXCFFileType,
    &Create<KCR2FileType>,
    &Create<KOrfFileType>,
    &CreateCAMFileType,
    &Create<KWordFileType>,
    &Create<KExcelFileType>,
    &Create<KPowerPointFileType>,
    &Create<KVisioFileType>,
    &Create<KProjectFileType>,
    &Create<KPublisherFileType>,
    &Create<KASFFilesFileType>,
    &Create<KWMAFileType>,
    &Create<KWMVFileType>,
    &CreateMP3FileType,
    &CreateWAVFileType,
    &CreateAVIFileType,
    &CreateHTMLFileType,
    &CreateXMLFileType,
    &CreateTXTFileType,
    &CreateHLPFileType,
    &CreateCHMFileType,
    &CreatePDFFileType,
    &CreatePSTFileType,
    &CreateDBXFileType,
    &CreateDWGFileType,
    &CreatePSDFileType,
    &CreateCDRFileType,
    &CreatePSPFileType,
    &CreatePCXFileType,
    &CreateJPGFileType,
    &CreateJPGCameraFileType,
    &CreateGIFFileType,
    &CreateWMFFileType,
    &CreateEMFFileType,
    &CreatePNGFileType,
    &CreateSWFFileType,
    &CreateBMPFileType,
    &CreateCURFileType,
    &CreateICOFileType,
    &CreateZIPFileType,
    &CreateRARFileType,
    &CreateCABFileType,
    &Create<KDOCXFileType>,
    &Create<KXLSXFileType>,
    &Create<KPPTXFileType>,
    &Create<KODTFileType>,
    &Create<KODSFileType>,
    &Create<KODPFileType>,
    &Create<KODGFileType>,
    &Create<KODBFileType>,
    &Create3GPFileType,
    &CreateM4AFileType,
    &CreateMP4FileType,
    nullptr,  // end of the table: recognisers go above this line
};

}  // namespace

std::span<const RawFileTypeCreator> GetRawFileTypeCreatorTable() {
  return {kCreators, std::size(kCreators) - 1};
}

#include "Factory/RawFileTypeCreatorTable.h"

#include <iterator>
#include <new>

// Recogniser headers go here, one per line.
#include "Recognisers/StreamingCreators.h"

namespace {

template <class FileType>
IRawFileType* Create() {
  return new (std::nothrow) FileType();
}

// One line per recogniser that scans, in the order of the type table
// (Factory/RawFileTypeTable.h), for example:
//     &Create<KGIFFileType>,
// Only recognisers that really scan belong here: the factory offers every line.
constexpr RawFileTypeCreator kCreators[] = {
    &CreateMRWFileType,
    &CreateRAFFileType,
    &CreateRDCFileType,
    &CreateX3FFileType,
    &CreateXCFFileType,
    &CreateCAMFileType,
    &CreateWAVFileType,
    &CreateAVIFileType,
    &CreateHLPFileType,
    &CreateCHMFileType,
    &CreatePDFFileType,
    &CreatePSTFileType,
    &CreateDBXFileType,
    &CreateDWGFileType,
    &CreateCDRFileType,
    &CreatePCXFileType,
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
    nullptr,  // end of the table: recognisers go above this line
};

}  // namespace

std::span<const RawFileTypeCreator> GetRawFileTypeCreatorTable() {
  return {kCreators, std::size(kCreators) - 1};
}

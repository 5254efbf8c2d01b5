/*
 * Builds one proxy of each engine type for tests that run them all together, and names the types
 * for failure messages. The handles own the proxies and the raw pointers beside them are what a
 * scan is given, so those pointers are valid only while this object lives.
 */
#include "Ostrel/Engines/EngineTypes.h"

#include "Engines/Asf/AsfProxies.h"
#include "Engines/Ole/OleProxies.h"
#include "Engines/Tiff/KOrfFileType.h"
#include "Engines/Tiff/TiffProxies.h"
#include "Engines/Zip/ZipProxies.h"

namespace enginetest {

EngineTypes::EngineTypes() {
  // The order is a contract: tests match scan results to EngineType by index, so a proxy moved
  // here would have its finds checked against another type.
  m_Handles.push_back(Make<KTIFFFileType>());
  m_Handles.push_back(Make<KNEFFileType>());
  m_Handles.push_back(Make<KPEFFileType>());
  m_Handles.push_back(Make<KSRFFileType>());
  m_Handles.push_back(Make<KDCRFileType>());
  m_Handles.push_back(Make<KCR2FileType>());
  m_Handles.push_back(Make<KOrfFileType>());
  m_Handles.push_back(Make<KWordFileType>());
  m_Handles.push_back(Make<KExcelFileType>());
  m_Handles.push_back(Make<KPowerPointFileType>());
  m_Handles.push_back(Make<KVisioFileType>());
  m_Handles.push_back(Make<KProjectFileType>());
  m_Handles.push_back(Make<KPublisherFileType>());
  m_Handles.push_back(Make<KASFFilesFileType>());
  m_Handles.push_back(Make<KWMAFileType>());
  m_Handles.push_back(Make<KWMVFileType>());
  m_Handles.push_back(Make<KDOCXFileType>());
  m_Handles.push_back(Make<KXLSXFileType>());
  m_Handles.push_back(Make<KPPTXFileType>());
  m_Handles.push_back(Make<KODTFileType>());
  m_Handles.push_back(Make<KODSFileType>());
  m_Handles.push_back(Make<KODPFileType>());
  m_Handles.push_back(Make<KODGFileType>());
  m_Handles.push_back(Make<KODBFileType>());
  for (const TypeHandle& handle : m_Handles) {
    handle->Initiate();
    m_Raw.push_back(handle.get());
  }
}

std::string EngineTypes::Name(EngineType type) {
  static const char* const kNames[] = {"tif",  "nef",  "pef",  "srf", "dcr", "cr2", "orf", "doc",
                                       "xls",  "ppt",  "vsd",  "mpp", "pub", "asf", "wma", "wmv",
                                       "docx", "xlsx", "pptx", "odt", "ods", "odp", "odg", "odb"};
  // kNames follows the order of the handles: index 6 gives orf, the seventh proxy. Values from
  // kEngineTypeCount up give a question mark instead of reading past the array.
  return type < kEngineTypeCount ? kNames[type] : "?";
}

}  // namespace enginetest

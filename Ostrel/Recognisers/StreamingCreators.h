// Creators of the streaming recognisers, for the factory's table: each returns a new
// recogniser owned by the caller, or null when memory runs out.
#pragma once

#include "IRawFileType.h"

IRawFileType* CreateAVIFileType();
IRawFileType* CreateBMPFileType();
IRawFileType* CreateCABFileType();
IRawFileType* CreateCAMFileType();
IRawFileType* CreateCDRFileType();
IRawFileType* CreateCHMFileType();
IRawFileType* CreateCURFileType();
IRawFileType* CreateDBXFileType();
IRawFileType* CreateDWGFileType();
IRawFileType* CreateEMFFileType();
IRawFileType* CreateHLPFileType();
IRawFileType* CreateICOFileType();
IRawFileType* CreateMRWFileType();
IRawFileType* CreatePCXFileType();
IRawFileType* CreatePDFFileType();
IRawFileType* CreatePNGFileType();
IRawFileType* CreatePSTFileType();
IRawFileType* CreateRAFFileType();
IRawFileType* CreateRARFileType();
IRawFileType* CreateRDCFileType();
IRawFileType* CreateSWFFileType();
IRawFileType* CreateWAVFileType();
IRawFileType* CreateWMFFileType();
IRawFileType* CreateX3FFileType();
IRawFileType* CreateXCFFileType();
IRawFileType* CreateZIPFileType();

// Creators of the recognisers that walk a file's inner structure, for the factory's
// table: each returns a new recogniser owned by the caller, or null when memory runs out.
#pragma once

#include "IRawFileType.h"

IRawFileType* CreateCRWFileType();
IRawFileType* CreateMP3FileType();
IRawFileType* CreateHTMLFileType();
IRawFileType* CreateXMLFileType();
IRawFileType* CreateTXTFileType();
IRawFileType* CreatePSDFileType();
IRawFileType* CreatePSPFileType();
IRawFileType* CreateJPGFileType();
IRawFileType* CreateJPGCameraFileType();
IRawFileType* CreateGIFFileType();
IRawFileType* Create3GPFileType();
IRawFileType* CreateM4AFileType();
IRawFileType* CreateMP4FileType();

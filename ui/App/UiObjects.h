// The process-wide objects of the program, made and destroyed in one place and in one
// order, the user interface's around the engine's (EngineObjects):
//   1. the dialog background (a colour here: CColorfulDialog::kBackground)
//   2. the shared skin of CDialogButton
//   3. the shared skin of CSmallButton
//   4. the recovery context
//   5. the application (QApplication, made by main before Create)
//   6. the camera-raw extension list
//   7-12. the engine's objects: the do-nothing progress sink, device registry,
//      file-system registry, raw file-type records, the registry handle that loads the
//      plug-ins, the device list (EngineObjects::Create)
//   13. the system image list (the file-type icons)
// Destroy() takes them down in the reverse order, except that the recovery context goes
// before the engine's objects (its trees point into the readers' nodes). Pixmaps and sounds among them exist
// only while QApplication does: skins load their bitmaps on first use.
//
// An accessor used before Create() (as in a test) makes its object on first use.
#pragma once

class CCoolButtonSkin;
class CRecoveryContext;
class KSysImageList;

class UiObjects {
 public:
  static void Create();
  static void Destroy();

  // The skin every CDialogButton shares.
  static CCoolButtonSkin& DialogButtonSkin();
  // The skin every CSmallButton shares.
  static CCoolButtonSkin& SmallButtonSkin();
  // The recovery context: the loaded scan result and what the windows do with it.
  static CRecoveryContext& RecoveryContext();
  // The camera-raw extension list:
  // "crw,cr2,nef,dng,raf,kdc,dcr,mrw,orf,ptx,pef,arw,srf,x3f,tif,rdc"
  static const char* CameraRawExtensions();
  // The file-type icons of both views: made on first use, which must come after
  // QApplication; Destroy frees them first, before QApplication goes.
  static KSysImageList& SysImageList();
};

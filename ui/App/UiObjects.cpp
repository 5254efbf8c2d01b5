#include "ui/App/UiObjects.h"

#include <QApplication>
#include <memory>

#include "Kernel/Engine/EngineObjects.h"
#include "ui/Browser/SysImageList.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Controls/ButtonSounds.h"
#include "ui/Controls/CoolButtonSkin.h"
#include "ui/resources/ArtIds.h"

namespace {

struct Objects {
  std::unique_ptr<CCoolButtonSkin> dialogButtonSkin;
  std::unique_ptr<CCoolButtonSkin> smallButtonSkin;
  std::unique_ptr<CRecoveryContext> recoveryContext;
  std::unique_ptr<KSysImageList> sysImageList;
};

Objects& TheObjects() {
  static Objects objects;
  return objects;
}

// The skins start empty and load their strip on first use, once a QApplication exists.
CCoolButtonSkin& PresetSkin(std::unique_ptr<CCoolButtonSkin>& skin, int bitmapId, int frameWidth,
                            int frameHeight, int cornerWidth, int cornerHeight) {
  if (!skin) skin = std::make_unique<CCoolButtonSkin>();
  if (skin->IsEmpty()) skin->Load(bitmapId, frameWidth, frameHeight, cornerWidth, cornerHeight);
  return *skin;
}

}  // namespace

void UiObjects::Create() {
  Objects& objects = TheObjects();
  if (!objects.dialogButtonSkin) objects.dialogButtonSkin = std::make_unique<CCoolButtonSkin>();
  if (!objects.smallButtonSkin) objects.smallButtonSkin = std::make_unique<CCoolButtonSkin>();
  RecoveryContext();
  EngineObjects::Create();
  // Pixmaps exist only under a QApplication; without one they wait for their first use.
  if (QApplication::instance()) SysImageList();
}

void UiObjects::Destroy() {
  Objects& objects = TheObjects();
  objects.sysImageList.reset();
  // The context goes before the engine's objects: its trees point into the readers'
  // nodes and its registry handle must not outlive the registry.
  objects.recoveryContext.reset();
  EngineObjects::Destroy();
  ReleaseButtonSounds();
  objects.smallButtonSkin.reset();
  objects.dialogButtonSkin.reset();
}

CCoolButtonSkin& UiObjects::DialogButtonSkin() {
  return PresetSkin(TheObjects().dialogButtonSkin, resources::bitmap::kDialogButtonSkin, 28, 28, 5, 7);
}

CCoolButtonSkin& UiObjects::SmallButtonSkin() {
  return PresetSkin(TheObjects().smallButtonSkin, resources::bitmap::kSmallButtonSkin, 22, 22, 4, 4);
}

CRecoveryContext& UiObjects::RecoveryContext() {
  std::unique_ptr<CRecoveryContext>& context = TheObjects().recoveryContext;
  if (!context) context = std::make_unique<CRecoveryContext>();
  return *context;
}

const char* UiObjects::CameraRawExtensions() {
  return "crw,cr2,nef,dng,raf,kdc,dcr,mrw,orf,ptx,pef,arw,srf,x3f,tif,rdc";
}

KSysImageList& UiObjects::SysImageList() {
  std::unique_ptr<KSysImageList>& list = TheObjects().sysImageList;
  if (!list) list = std::make_unique<KSysImageList>();
  return *list;
}

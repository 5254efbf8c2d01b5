/*
 * Serves the engine's description and extension by handing the stored strings to CopyTypeText.
 */
#include "Engines/Common/KRawEngineType.h"

#include "Base/RawTypeSlots.h"

void KRawEngineType::GetDescription(char* buffer, int32_t size) noexcept { CopyTypeText(m_pDescription, buffer, size); }

void KRawEngineType::GetExtension(char* buffer, int32_t size) noexcept { CopyTypeText(m_pExtension, buffer, size); }

/*
 * Creates the clipboard on the first call and returns that same object afterwards.
 */
#include "curve_editor/CopyPasteManager.h"

namespace kvn
{
CopyPasteManager& CopyPasteManager::getInstance()
{
    static CopyPasteManager instance;
    return instance;
}
} // namespace kvn

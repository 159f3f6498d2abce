// An item icon chosen in an icon menu goes into the note as a picture.
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/images/DibImage.h"
#include "Shared/themes/Skin.h"

void CFxEdit::GetItemIconRange(int* pFirstIcon, int* pFirstCommandId, int* pCount)
{
    if (pFirstIcon != nullptr)
    {
        *pFirstIcon = 13;
    }
    if (pFirstCommandId != nullptr)
    {
        *pFirstCommandId = 1000;
    }
    if (pCount != nullptr)
    {
        *pCount = 59;
    }
}

bool CFxEdit::InsertItemIcon(int nCommandId)
{
    int nFirstIcon = 0;
    int nFirstId = 0;
    int nCount = 0;
    GetItemIconRange(&nFirstIcon, &nFirstId, &nCount);
    if (m_pSkin == nullptr || nCommandId < nFirstId || nCommandId >= nFirstId + nCount)
    {
        return false;
    }
    auto* pImage = new CDibImage();
    if (!m_pSkin->CopyTreeIcon(nCommandId - nFirstId + nFirstIcon, *pImage) || !IsValidDibHeader(pImage->GetHeader()))
    {
        delete pImage;
        return false;
    }
    // InsertImage takes the picture over, also when it inserts nothing.
    return InsertImage(pImage);
}

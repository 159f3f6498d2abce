#pragma once

#include "Shared/framework/CString.h"

class CSkinList;

// The loaded skin from which every skinned control draws. One object per
// process, published for its lifetime (GetSkin).
//
// For now the skin only checks that a skin description is installed (the
// named skin, else the default one); drawing data comes with the skin engine.
class CSkin
{
public:
    CSkin();
    virtual ~CSkin();

    static CSkin* GetSkin();

    // Loads the installed skin named strName, else the default skin; false only
    // when the default skin cannot be loaded either.
    virtual bool Load(const CString& strName, bool bRefreshWindows, bool bFlag, CSkinList* pList, int nIndex);
    // Refreshes the DPI caches and the zoom; true when the interface scale changed.
    virtual bool UpdateScale();
    virtual void CreateFonts();

    const CString& GetLoadedPath() const { return m_strLoadedPath; }

    CSkin(const CSkin&) = delete;
    CSkin& operator=(const CSkin&) = delete;

protected:
    virtual bool LoadFrom(const CString& strSkinInfoPath);

private:
    CString m_strLoadedPath;
};

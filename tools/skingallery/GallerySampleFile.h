#pragma once

#include "Shared/framework/CString.h"
#include "app/model/DataCenter.h"

#include <memory>

class CFolderItem;
class CLanguage;
class CNoteItem;

// A data file of sample items for a gallery page, in the temporary folder;
// closed and deleted when the object goes away.
class CGallerySampleFile
{
public:
    CGallerySampleFile() = default;
    ~CGallerySampleFile();

    // Creates "qm_gallery_<pszName>_<process id>.ddb"; false if it can't.
    bool Create(LPCWSTR pszName, CLanguage* pLanguage, bool bSecondary);
    void Close();

    CDataCenter* GetDataCenter() const { return m_pDataCenter.get(); }
    CFolderItem* GetRoot() const;

    CGallerySampleFile(const CGallerySampleFile&) = delete;
    CGallerySampleFile& operator=(const CGallerySampleFile&) = delete;

private:
    CString m_strPath;
    std::unique_ptr<CDataCenter> m_pDataCenter;
};

CFolderItem* AddSampleFolder(CFolderItem* pParent, LPCWSTR pszTitle);
// A note whose text is pszText ("\r\n" between paragraphs).
CNoteItem* AddSampleNote(CFolderItem* pParent, LPCWSTR pszTitle, LPCWSTR pszText);

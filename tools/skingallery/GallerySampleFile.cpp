/*
 * Manages a temporary data file and fills it with sample folders and notes. Create makes the file,
 * GetRoot gives the folder to start from, and the two helpers add children below a given parent.
 * Close undoes Create and may be called repeatedly.
 */
#include "tools/skingallery/GallerySampleFile.h"

#include "Shared/document/RichTextDocument.h"
#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"

CGallerySampleFile::~CGallerySampleFile()
{
    Close();
}

bool CGallerySampleFile::Create(LPCWSTR pszName, CLanguage* pLanguage, bool bSecondary)
{
    // Must come before m_strPath changes, or the path of an earlier file would be lost and that
    // file left behind.
    Close();
    wchar_t szTemp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, szTemp);
    // The temporary path already ends in a backslash; the process id keeps simultaneous runs
    // apart.
    m_strPath.Format(L"%sqm_gallery_%s_%lu.ddb", szTemp, pszName, ::GetCurrentProcessId());
    ::DeleteFileW(m_strPath);
    m_pDataCenter = std::make_unique<CDataCenter>(pLanguage, bSecondary);
    return m_pDataCenter->CreateFile(m_strPath, nullptr);
}

void CGallerySampleFile::Close()
{
    if (m_pDataCenter)
    {
        // The file is closed before it is deleted, since Windows can refuse to delete an open
        // file.
        m_pDataCenter->CloseFile();
    }
    m_pDataCenter.reset();
    if (!m_strPath.IsEmpty())
    {
        ::DeleteFileW(m_strPath);
        m_strPath.Empty();
    }
}

CFolderItem* CGallerySampleFile::GetRoot() const
{
    return m_pDataCenter ? m_pDataCenter->GetRootFolder() : nullptr;
}

CFolderItem* AddSampleFolder(CFolderItem* pParent, LPCWSTR pszTitle)
{
    auto* pFolder = static_cast<CFolderItem*>(pParent->AddChildFolder(false, CRecordId(), -1, 0, false));
    pFolder->SetTitle(pszTitle, false);
    return pFolder;
}

CNoteItem* AddSampleNote(CFolderItem* pParent, LPCWSTR pszTitle, LPCWSTR pszText)
{
    auto* pNote = static_cast<CNoteItem*>(pParent->AddChildNote(false, CRecordId(), -1, 0, false));
    pNote->SetTitle(pszTitle, false);
    CRichTextDocument document;
    SetDocumentPlainText(document, pszText);
    pNote->SetDocument(document, false);
    return pNote;
}

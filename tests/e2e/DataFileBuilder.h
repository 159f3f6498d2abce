#pragma once

#include "Shared/framework/COleDateTime.h"
#include "Shared/framework/CString.h"

#include <memory>
#include <string>

class CDataCenter;
class CFolderItem;
class CNoteItem;
class CTreeNode;

// Makes a data file for a program run through the data model, as the program
// itself writes it: a new file (the program's root and first folder), then
// folders, notes with plain text and alarms. The file is closed by Close or
// the destructor, before the program opens it.
class DataFileBuilder
{
public:
    // Replaces the file with a new one.
    explicit DataFileBuilder(const CString& strPath);
    ~DataFileBuilder();

    bool IsOpen() const;
    CFolderItem* Root();
    CFolderItem* AddFolder(CFolderItem* pParent, const CString& strTitle);
    CNoteItem* AddNote(CFolderItem* pParent, const CString& strTitle, const CString& strText);
    // A note whose one line holds only a file attachment with the content.
    CNoteItem* AddNoteWithAttachment(CFolderItem* pParent, const CString& strTitle, const CString& strFileName,
                                     const std::string& content);
    // Expanded in the normal tree.
    void Expand(CFolderItem* pFolder);
    // The folder's password and hint, as the password dialog stores them.
    void SetFolderPassword(CFolderItem* pFolder, const CString& strPassword, const CString& strHint);
    // The item's own alarm, once at the given local time.
    bool AddOwnAlarm(CTreeNode* pItem, const COleDateTime& when, const CString& strDescription);
    void Close();
    // Deletes a note's record and takes it out of the tree: its room stays
    // free in the file (fragmentation).
    bool DeleteNote(CNoteItem* pNote);
    // Closes the file without the quick defragmentation of a plain close,
    // so that free room stays in it.
    void CloseKeepingFreeSpace();

    DataFileBuilder(const DataFileBuilder&) = delete;
    DataFileBuilder& operator=(const DataFileBuilder&) = delete;

private:
    std::unique_ptr<CDataCenter> m_pDataCenter;
    bool m_bOpen;
};

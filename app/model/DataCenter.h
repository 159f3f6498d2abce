#pragma once

#include "Shared/core/AppEvents.h"
#include "Shared/core/ByteBuffer.h"
#include "Shared/core/RecordId.h"
#include "Shared/framework/COleDateTime.h"
#include "Shared/framework/CString.h"
#include "Shared/storage/RecordDatabase.h"
#include "app/model/FolderItem.h"
#include "app/model/ImportedItem.h"
#include "app/model/TreeFieldPrefetch.h"

#include <memory>
#include <set>
#include <vector>

class CAlarmScheduler;
class CLanguage;
class CNoteItem;
class CRichTextDocument;
class CRichTextLine;
class CTreeNode;
struct CsvTableCut;
class CWnd;

// What the tree shows and selects, as kept in the tree-state record.
struct TreeState
{
    UINT32 m_nView = 0;
    CRecordId m_fullSelection;
    CRecordId m_filteredSelection;
};

// The model of the open data file: the record database, the root folder from
// which the whole tree hangs, and the due-alarm scheduler. The first instance
// that is not secondary is the global one; only it writes the recent files.
class CDataCenter : public CAppEventSink
{
public:
    // LoadFile results.
    enum LoadResult
    {
        kLoadOk = 0,
        kLoadFailed = 1,
        kLoadOpenOther = 2,
        kLoadCreateNew = 3,
        kLoadCancelled = 4,
        kLoadMissing = 5
    };
    // OpenFile results.
    enum OpenResult
    {
        kOpenOk = 0,
        kOpenCancelled = 4,
        kOpenFailed = 5
    };
    // Record types of the data file.
    enum RecordType
    {
        kRecordRoot = 1,
        kRecordFolder = 2,
        kRecordNote = 3,
        kRecordTreeState = 4,
        kRecordSecurity = 5
    };
    static const UINT32 kTreeStateSize = 36;
    static const int kPreviewMinLength = 3361;
    static const int kRecycleBinIcon = 1019;
    static const int kRootIcon = 1005;

    CDataCenter(CLanguage* pLanguage, bool bSecondary);
    ~CDataCenter() override;

    static CDataCenter* GetInstance();
    // The 1848-byte key block every data file is scrambled with.
    static const CByteBuffer& GetDatabaseKeyBlock();
    // The program's creator text: written into every new data file and
    // required of every file loaded, whatever host (if any) runs the model.
    static CString GetCreatorText();

    CFolderItem* GetRootFolder() { return &m_root; }
    CRecordDatabase& GetDatabase() { return m_database; }
    CAlarmScheduler* GetAlarmScheduler() { return m_pScheduler; }
    CLanguage* GetLanguage() const { return m_pLanguage; }
    bool IsSecondary() const { return m_bSecondary; }
    bool IsDataLoaded();
    CString GetFilePath();

    // Life cycle.
    bool CreateFile(const CString& strPath, CWnd* pParent);
    int OpenFile(const CString& strPath, CWnd* pParent);
    int LoadFile(const CString& strPath, CWnd* pParent, const CString* pPassword = nullptr);
    void CloseFile();
    bool SaveFileCopy(const CString& strPath, bool bBackup);
    bool NewFileDialog(CWnd* pParent);
    bool OpenFileDialog(CWnd* pParent);
    void SaveFileAs(CWnd* pParent);
    void SaveAsDialog(CWnd* pParent, bool bBackup, const CString& strDefaultPath);
    void FindLostItems();
    bool GenerateNewTree();
    // Fills the open file with the chosen sample sections; items already
    // present (same caption and kind) are kept, only missing ones are added.
    bool GenerateSampleTree(bool bPersonal, bool bProfessional, bool bSchool, bool bFamily, bool bPasswords);
    CFolderItem* FindOrAddFolder(CFolderItem* pParent, const CString& strName, bool bExpand, int nIcon, bool bTask,
                                 bool bBold);
    CNoteItem* FindOrAddNote(CFolderItem* pParent, const CString& strName, const CString& strText, int nIcon,
                             bool bTask);
    bool ExpandSubtree(CFolderItem* pFolder, int nView);
    bool CollapseSubtree(CFolderItem* pFolder, int nView);
    bool OnAppEvent(const CAppEvent& event) override;

    // Backups. strBaseName is the data file's name with its extension; the
    // folders end with a separator. BackupFile is false when a backup was
    // due and could not be stored; the failure is told once until a backup
    // succeeds, or every time with bAlwaysTell.
    bool BackupFile(CWnd* pParent, bool bInteractive, bool bAlwaysTell = false);
    void MoveOldBackups(const CString& strOldFolder, const CString& strFolder, const CString& strBaseName);
    // Deletes the data file's backups last written at or before midnight
    // nDays days ago.
    void DeleteOldBackups(const CString& strFolder, const CString& strBaseName, int nDays);
    // Exactly the names MakeBackupFileName gives: B " - backup " yy-MM-dd,
    // optionally " [n]" (n from 2), then B's extension.
    static bool IsBackupFileName(const CString& strName, const CString& strBaseName);
    // The first free backup path for the date in the folder.
    static CString MakeBackupFileName(const CString& strFolder, const CString& strBaseName, const COleDateTime& date);

    // Storage mapping.
    CRecordId& CreateRecord(CRecordId& id, int nItemType, bool bRoot);
    bool SaveFolder(CFolderItem* pFolder, int nParts, bool bTouchDates, bool bShowStatus);
    bool SaveNote(CNoteItem* pNote, int nParts, const CRichTextDocument* pDocument, bool bShowStatus);
    // Many items change at once (a sync run): until the end the alarm
    // schedule is not searched for every changed item, and is marked stale
    // once at the end.
    void BeginBulkChange() { m_bInsertingImport = true; }
    void EndBulkChange();
    // Saves of folders and notes and record creations that failed so far
    // (a step compares the count before and after to know it landed whole).
    UINT GetFailedSaves() const { return m_nFailedSaves; }
    bool LoadFolder(CFolderItem* pFolder, const CRecordId& id);
    bool LoadNote(CNoteItem* pNote, const CRecordId& id, int nParts);
    // Reads the body; falls back to the stored plain text when the archive
    // cannot be read, which pbDamaged (optional) reports.
    bool LoadNoteBody(const CRecordId& id, CRichTextDocument& document, bool* pbDamaged = nullptr);
    bool GetNoteText(const CRecordId& id, CString& strText);
    void GetNotePreview(const CRecordId& id, CString& strText);
    bool HasNoteText(const CRecordId& id);
    void GetItemDates(const CRecordId& id, FILETIME* pCreated, FILETIME* pModified);
    void SetItemDates(const CRecordId& id, const FILETIME* pCreated, const FILETIME* pModified);
    int GetItemRecordSize(const CRecordId& id);
    bool DeleteItemRecord(const CRecordId& id);
    void GetFilePath(CString& strPath);
    CTreeNode* FindItemByLink(const CString& strText);
    void ReadTreeState(TreeState& state, bool bResolveProtected);
    void WriteTreeState(const TreeState& state);

    // Deletion, recycle bin and passwords.
    bool DeleteItems(CTreeNodeArray& items, bool bConfirm, CWnd* pFocusWnd, bool bWholeFolder, bool bContentsOnly,
                     int nView, bool* pbContentsDeleted);
    CFolderItem* GetRecycleBin(bool bCreate);
    bool IsInRecycleBin(CTreeNode* pItem);
    void MoveToRecycleBin(CTreeNodeArray& items);
    bool SetItemAlarm(CTreeNode* pItem, CWnd* pParent);
    // Full defragmentation of the open file; false when it failed.
    bool DefragmentFile();
    bool HasPassword(CString* pHint);
    bool CheckPassword(const CString& strPassword);
    bool SetPassword(const CString& strOldPassword, const CString& strNewPassword, const CString& strHint);

    // Import and export.
    void ExportItems(CWnd* pParent, CTreeNodeArray* pItems);
    bool ImportDialog(CWnd* pParent, CImportedItemArray& items);
    // The result of the last file read; false (and reported) when none was.
    bool ImportFiles(CWnd* pParent, const CStringArray& paths, CImportedItemArray& items);
    // Appends the item, split at its break lines.
    void AddImportedItem(CImportedItemArray& items, const CImportedItem& item);
    bool ImportHtmlFile(const CString& strText, const CString& strPath, CImportedItemArray& items);
    bool ImportCsvFile(const CString& strText, const CString& strPath, CImportedItemArray& items);
    bool ImportEnexFile(const CString& strText, const CString& strPath, CImportedItemArray& items);
    bool ImportKeyNoteFile(const CStringA& strText, CImportedItemArray& items);
    bool ImportTextFile(const CString& strText, const CString& strPath, CImportedItemArray& items);
    // The whole file as the importer decodes text (byte-order marks, else
    // the detected code page); false, and the importer's message, when it
    // cannot be read (missing, too large).
    bool ReadImportText(const CString& strPath, CString& strText);
    // Makes folders and notes of the items under the folder (null: the root),
    // the first at nIndex (-1: appended); the new note when there was one
    // item, else null.
    CTreeNode* InsertImportedItems(const CImportedItemArray& items, CFolderItem* pParent, int nIndex);

    CDataCenter(const CDataCenter&) = delete;
    CDataCenter& operator=(const CDataCenter&) = delete;

private:
    // A folder whose children are being loaded: its stored child list and
    // the next entry (0-based) of it.
    struct FolderLoadFrame
    {
        CFolderItem* m_pFolder = nullptr;
        CByteBuffer m_ids;
        ULONGLONG m_nCount = 0;
        ULONGLONG m_nNext = 0;
    };

    bool LoadFolderTree(CFolderItem* pFolder, const CRecordId& id, CTreeFieldPrefetch::IdSet& visited);
    void LoadFoldersFromFields(CFolderItem* pFolder, const CRecordId& id, CTreeFieldPrefetch::IdSet& visited);
    // The tree cache record (DataCenterTreeCache.cpp).
    std::unique_ptr<CTreeFieldPrefetch> MakeTreeFields();
    bool RestoreTreeCache(CTreeFieldPrefetch& fields);
    void WriteTreeCache();
    void OpenFolderForLoad(CFolderItem* pFolder, const CRecordId& id, CTreeFieldPrefetch::IdSet& visited,
                           std::vector<FolderLoadFrame>& stack);
    void LoadFolderFields(CFolderItem* pFolder, const CRecordId& id, CTreeFieldPrefetch::IdSet& visited);
    void LoadFolderAttributes(CFolderItem* pFolder, const CRecordId& id);
    // Counts a failed save; returns bOk.
    bool CountSave(bool bOk);
    bool WriteText(const CRecordId& id, WORD nField, const CString& strText, int nReserve, bool bTouch);
    // GetField, answered from the tree load's fields while there are some.
    bool ReadField(const CRecordId& id, WORD nField, CByteBuffer& data);
    bool ReadText(const CRecordId& id, WORD nField, CString& strText);
    bool WriteAttributeBlock(const CRecordId& id, WORD nField, CByteBuffer& data, CTreeAttributeBlock* pBlock,
                             bool bTouch);
    bool WriteAlarms(const CRecordId& id, CAlarmInfoArray* pAlarms, bool bTouch);
    bool WriteBody(CNoteItem* pNote, const CRichTextDocument& document, bool& bAlarmsChanged);
    CRecordId FindSecurityRecord();
    CString MessageText(LPCWSTR pszKey, const CString& strPath);
    CString TableCutText(const CString& strPath, const CsvTableCut& cut);
    int ShowError(const CString& strText, UINT nStyle = MB_ICONERROR | MB_OK);
    int OpenDatabase(const CString& strPath);
    int CheckHeader(const CString& strPath);
    int CheckFilePassword(const CString& strPath, CWnd* pParent, const CString* pPassword);
    void RememberRecentFile(const CString& strPath, bool bRecentPath);
    bool ReplaceExistingFile(const CString& strPath);
    bool RunFileDialog(bool bOpen, LPCWSTR pszTitleKey, const CString& strDefaultName,
                       const CString& strInitialFolder, CWnd* pParent, CString& strPath);
    int AttachLostItems(WORD nType);
    void PrepareRoot(bool bNotify, bool bKeepNamedRoot);
    bool CreateBackupFolder(const CString& strFolder, LPCWSTR pszPlace, bool bAlwaysTell = false);
    // SaveFileCopy without the message box: strMessage tells the failure.
    bool WriteFileCopy(const CString& strPath, bool bBackup, CString& strMessage);
    // An automatic backup that keeps failing is told once until one succeeds.
    void ReportBackupFailure(const CString& strMessage, bool bAlwaysTell);
    bool ChangeSubtreeExpansion(CFolderItem* pFolder, int nView, bool bExpand);
    void DeleteContentsForGood(CFolderItem* pFolder, bool bToBin, int nView);
    int AskDeleteQuestion(CTreeNodeArray& items, bool bContentsMeant);

    bool ImportFileBytes(const CString& strPath, const CString& strExtension, const CByteBuffer& bytes,
                         CImportedItemArray& items);
    bool ImportOtherFile(const CString& strPath, CImportedItemArray& items);
    void ReadEnexNote(const CString& strText, const CString& strPath, int nStart, int nEnd,
                      CImportedItemArray& items);
    void ReadKeyNoteProperties(const CStringA& strProperties, CImportedItem& item);
    void ImportRoboFormPage(const CString& strText, const CString& strPath, int nBody, CImportedItemArray& items);
    void AddMissingAncestors(const CStringArray& previous, const CStringArray& path, int nLevel,
                             CImportedItemArray& items);
    void BuildExportDocument(CTreeNodeArray& items, const CRichTextLine& separator, CRichTextDocument& document);
    void ReportExportFailures(const CString& strPath, const CStringArray& failures);
    // Takes the children of pFolder that are not in before out, records included.
    void RemoveNewChildren(CFolderItem* pFolder, const std::set<CTreeNode*>& before);
    // bWhole: every item was added and stored.
    CTreeNode* InsertImportedBatch(const CImportedItemArray& items, CFolderItem* pStart, int nIndex,
                                   std::vector<CFolderItem*>& batched, bool& bWhole);
    CNoteItem* AddImportedNote(CFolderItem* pFolder, const CImportedItem& item, int nIndex);
    void SetImportedDates(CTreeNode* pItem, const CImportedItem& item);

    CFolderItem m_root;
    CRecordDatabase m_database;
    CTreeFieldPrefetch* m_pLoadFields = nullptr;     // set while a tree loads
    std::unique_ptr<CTreeFieldPrefetch> m_pTreeFields; // the fields of the loaded tree, for the cache record
    ULONGLONG m_nWritesAfterLoad = 0;                   // the store's write count when the tree was loaded
    bool m_bLoaded;
    CAlarmScheduler* m_pScheduler;
    CLanguage* m_pLanguage;
    bool m_bSecondary;
    bool m_bBackupFailureShown = false;
    // While imported items are inserted the alarm schedule is marked stale
    // once at the end instead of searching the tree for every changed item.
    bool m_bInsertingImport = false;
    UINT m_nFailedSaves = 0;
};

#pragma once

#include "Shared/framework/CString.h"

template <class TYPE, class ARG_TYPE> class CArray;
class CAlarmInfo;
class CExternalFileInfo;
class CLanguage;
class CWnd;
class CLogger;

// A default toolbar button offered by the host.
struct CToolbarButtonDescriptor
{
    int m_nId = -1;           // command number within its toolbar; -1 separator
    bool m_bDefaultVisible = false;
    CString m_strTooltip;     // language text; empty without a language
    bool m_bToggle = false;
};

using CToolbarButtonDescriptorArray = CArray<CToolbarButtonDescriptor, const CToolbarButtonDescriptor&>;

// The host interface: everything the engine needs to know of the product.
// The constructor publishes the object as the process's connector, the
// destructor withdraws it; engine code reaches it through GetAppConnector()
// and must allow for null (before start-up, after shut-down).
class CAppConnector
{
public:
    CAppConnector();
    virtual ~CAppConnector();

    virtual unsigned GetBuildNumber() = 0;
    virtual CString GetVersionString() = 0;
    virtual CString GetAppTitle() = 0;
    virtual unsigned GetMinResourceBuildNumber() = 0;
    virtual CString GetProjectSignature() = 0;
    virtual CString& GetDataFolder(CString& strFolder) = 0;
    virtual void SetLogger(CLogger* pLogger) = 0;
    virtual CLogger* GetLogger() = 0;
    // Editor action of a key press, 0 = none. Implementations ask the engine's
    // default table (DefaultKeyActions, editor layer) first, then their own
    // bindings; the table lives above this layer, hence no body here.
    virtual int TranslateKey(UINT nVirtKey, int nCtrl, int nShift, int nAlt, int nWin) = 0;
    virtual void OpenInternalLink(LPCWSTR pszLink) = 0;
    virtual bool GetDefaultToolbarButtons(int nToolbarId, CToolbarButtonDescriptorArray& buttons) = 0;
    virtual int GetPasteClipboardCommand() = 0;
    // Registers a file the engine wrote for others to read (exported pictures
    // and attachments); the host deletes it later, overwritten with zeros
    // first when bWipe. Returns its index in the host's list, -1 when the
    // host keeps no such list.
    virtual int AddTempFile(LPCWSTR pszPath, bool bWipe);
    // Watches an attachment that the engine wrote to a temporary file and is
    // about to open in another program; the host tells its main window when
    // that file changes. Nothing when the host watches no files.
    virtual void WatchOpenedAttachment(const CExternalFileInfo& info);
    // Runs the host's options dialog modally over hWndParent on page nPage
    // (3 the main toolbar's buttons, 4 the editor toolbar's). Nothing when
    // the host has no such dialog.
    virtual void OpenOptionsDialog(HWND hWndParent, int nPage);

    // ---- editor mouse, links and focus ----
    // Dials a telephone number after the host's confirmation; false only
    // when the telephony request failed. False when the host cannot dial.
    virtual bool DialPhoneNumber(HWND hWndParent, const CString& strNumber, const CString& strCalledParty);
    // ---- editor spelling ----
    // The web page where more spelling dictionaries can be downloaded;
    // empty when the host has none.
    virtual CString GetDictionariesDownloadAddress();
    // ---- alarm editor and note links ----
    // Runs the host's alarm editor over pParent (may be null): 1 saved (the
    // record holds the new values), 2 cancelled, 3 delete asked (the record
    // is unchanged then). Default: 2 without touching the record.
    virtual int EditAlarm(CAlarmInfo& alarm, CWnd* pParent);
    // Lets the user choose a note or folder of the host's tree: true with its
    // "link://" address and its title. Default: false (cancelled).
    virtual bool ChooseInternalLink(CWnd* pParent, CLanguage* pLanguage, CString& strLink, CString& strTitle);
    // ---- objects, attachments and drag and drop ----
    // The editor's dialogs that the product supplies, run modally for
    // pParent; each answers IDOK after the user confirmed and then has filled
    // its in-out arguments. Without such a dialog: IDCANCEL, nothing changed.
    // A link's address and display text.
    virtual int EditEditorHyperlink(CWnd* pParent, CString& strAddress, CString& strText);
    // Files to link to: one "file://" link per chosen file, one a line;
    // empty when cancelled.
    virtual CString SelectFileLinks(CWnd* pParent);
    // ---- end of objects, attachments and drag and drop ----

    CAppConnector(const CAppConnector&) = delete;
    CAppConnector& operator=(const CAppConnector&) = delete;
};

CAppConnector* GetAppConnector();

// The first word of the host's application title (the product's short name,
// used in names the engine writes); empty without a host.
CString GetProductShortName();

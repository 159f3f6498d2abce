#pragma once

#include "Shared/framework/CWnd.h"

class CExternalFileInfo;
class CLanguage;
class CNoteItem;
class CRichTextAttachment;
class CRichTextDocument;

// The program's top-level window. Its class name is how a second process
// finds a running instance, so it is part of the external interface.
//
// For now a plain frame: it takes part in the single-instance hand-over and
// closes the program; menus, tree, editor and toolbars come with their parts.
class CMainFrame : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    static const wchar_t kWindowClassName[];
    static const ULONG_PTR kCopyDataOpenFile = 3443;
    // Pastes the clipboard as a new note (posted by a second start with
    // "/PasteClipboard").
    static const int kPasteAsNewNoteCommand = 2027;

    CMainFrame(bool bStartedByAutostart, CLanguage* pLanguage);
    ~CMainFrame() override;

protected:
    void OnClose();
    void OnDestroy();
    void OnPaint();
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pData);

private:
    void BringToFront();
    // An opened attachment changed on disk (the monitor's 3447): offers to
    // take the file back into its note; always answers 0.
    LRESULT OnAttachmentChanged(const COPYDATASTRUCT* pData);
    void TakeChangedAttachment(const CExternalFileInfo& info, CNoteItem* pNote);
    bool AskTakeChangedAttachment(const CExternalFileInfo& info);
    static CRichTextAttachment* FindChangedAttachment(CRichTextDocument& document, const CExternalFileInfo& info);
    void OnPasteAsNewNote();

    bool m_bStartedByAutostart;
    CLanguage* m_pLanguage;
};

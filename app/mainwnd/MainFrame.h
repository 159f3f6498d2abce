#pragma once

#include "Shared/framework/CWnd.h"

class CLanguage;

// The program's top-level window. Its class name is how a second process
// finds a running instance, so it is part of the external interface.
//
// For now a plain frame: it takes part in the single-instance hand-over and
// closes the program; menus, tree, editor and toolbars come with their parts.
class CMainFrame : public CWnd
{
public:
    static const wchar_t kWindowClassName[];
    static const ULONG_PTR kCopyDataOpenFile = 3443;

    CMainFrame(bool bStartedByAutostart, CLanguage* pLanguage);
    ~CMainFrame() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnClose();
    void OnDestroy();
    void OnPaint();
    LRESULT OnCopyData(const COPYDATASTRUCT* pData);
    void BringToFront();
    void OnPasteAsNewNote();

    bool m_bStartedByAutostart;
    CLanguage* m_pLanguage;
};

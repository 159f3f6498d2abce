#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

class CWnd;

// The single-line field of the tree's in-place rename. It tells its parent
// UWM_EDIT_ENTER (wParam = its window) when Enter is pressed and
// UWM_EDIT_KILLFOCUS when it loses the focus. Typed tabs are not inserted and
// tabs in pasted text become spaces. This plain field sits on a system edit
// control; a higher layer may supply another through the tree's factory.
class CTreeRenameEdit
{
public:
    CTreeRenameEdit();
    virtual ~CTreeRenameEdit();

    // Creates the field as a child of pParent over rect, holding the text
    // with the caret at its end, and gives it the focus.
    virtual bool Create(CWnd* pParent, const RECT& rect, const CString& strText);
    virtual HWND GetHwnd() const { return m_hWnd; }
    virtual bool IsModified() const;
    virtual CString GetText() const;
    virtual void Destroy();

    CTreeRenameEdit(const CTreeRenameEdit&) = delete;
    CTreeRenameEdit& operator=(const CTreeRenameEdit&) = delete;

private:
    static LRESULT CALLBACK FieldProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
    void PasteWithoutTabs();

    HWND m_hWnd;
    WNDPROC m_pfnOldProc;
};

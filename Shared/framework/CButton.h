#pragma once

#include "CWnd.h"

// A window of the system's "BUTTON" class. An owner-drawn button
// (BS_OWNERDRAW) draws itself: its parent's WM_DRAWITEM reaches DrawItem.
class CButton : public CWnd
{
    DECLARE_DYNAMIC(CButton)

public:
    CButton() = default;
    ~CButton() override = default;

    virtual BOOL Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
    int GetCheck() const;
    void SetCheck(int nCheck);
    // BST_* state bits (BST_PUSHED while pressed, BST_FOCUS).
    UINT GetState() const;
    void SetState(BOOL bHighlight);
    UINT GetButtonStyle() const;
    // BM_SETSTYLE: the new style word (button type and flags).
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);

    // Owner-drawn buttons override this; itemState carries the ODS_* bits.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

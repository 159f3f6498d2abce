#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CButton.h"

class CSkin;

// The skinned check box (kind 1: a click toggles) and radio button (kind 0:
// a click checks and unchecks the rest of its group). The new state is set
// before the parent's WM_COMMAND arrives. A destroyed control leaves the
// groups it was in.
class CCheckBox : public CButton
{
    DECLARE_DYNAMIC(CCheckBox)
    DECLARE_MESSAGE_MAP()

public:
    static const int kRadio = 0;
    static const int kCheck = 1;

    explicit CCheckBox(int nKind);
    ~CCheckBox() override;

    BOOL Create(LPCWSTR pszCaption, CWnd* pParent, UINT nID, bool bMultiLine);
    // Checking unchecks the rest of the group first.
    void SetCheck(bool bChecked);
    bool IsRadio() const { return m_nKind == kRadio; }
    bool IsMultiLine() const { return m_bMultiLine; }
    // Links the controls of one radio group both ways (each gets all others).
    static void MakeGroup(int nCount, ...);
    int GetGroupSize() const { return static_cast<int>(m_group.GetSize()); }
    // The size the layout gives the control; nMaxWidth 0 leaves a multi-line
    // caption at the client width.
    SIZE GetIdealSize(int nMaxWidth);

    bool m_bHover;
    bool m_bChecked; // dialogs read it

protected:
    void PreSubclassWindow() override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnCaptureChanged(CWnd* pWnd);
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    void OnClicked();

    bool m_bMultiLine;
    int m_nKind;
    CSkin* m_pSkin;
    CArray<CCheckBox*, CCheckBox*> m_group; // not owned
    CBitmap m_backBuffer;

private:
    void Redraw();
    void LeaveGroup();
    SIZE GetGlyphSize() const;
};

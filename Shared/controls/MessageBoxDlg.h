#pragma once

#include "Shared/controls/BaseWnd.h"

class CLanguage;
class CScrollingText;
class CSButton;
class CStaticImage;
class CUIGridLayout;
class CUILayout;

// The skinned message box: the status icon of the type, the word-wrapped
// text and the type's buttons at the right below it, captions from the
// language module. A text too tall for the monitor's work area scrolls in a
// box that fits it. Built and shown by ShowSkinnedMessageBox; it ends with
// the pressed button's id, with IDCANCEL on Esc or the close button (also
// when no Cancel button is shown).
class CMessageBoxDlg : public CBaseWnd
{
    DECLARE_MESSAGE_MAP()

public:
    // Creates the window and its controls; pOwner null: the active window.
    CMessageBoxDlg(const CString& strText, const CString& strCaption, UINT nType, CWnd* pOwner, CLanguage* pLanguage);
    ~CMessageBoxDlg() override;

    void RecalcLayout(bool bRefresh) override;

    // The button of an id (IDOK ... IDNO); null when the box does not show it.
    CSButton* GetButton(int nId) const;
    int GetIconKind() const { return m_nIconKind; }
    CStaticImage* GetIcon() const { return m_pIcon; }
    CScrollingText* GetTextControl() const { return m_pText; }

protected:
    void OnButton(UINT nId);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point);

private:
    void CreateControls(const CString& strText, UINT nType);
    void BuildLayout();
    // Caps the text's height so that the box fits the work area of the
    // owner's monitor; true when it had to.
    bool CapTextToWorkArea();

    CSButton* m_pButtons[8]; // by id, 1 to 7; owned through the owned controls
    CStaticImage* m_pIcon;
    int m_nIconKind;
    CScrollingText* m_pText;
    CUIGridLayout* m_pTable;
    CUILayout* m_pOuterRow;
    CUILayout* m_pInnerRow;
    CLanguage* m_pLanguage;
};

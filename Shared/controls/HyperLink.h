#pragma once

#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CWnd.h"

#include <memory>

class CSkin;
class CSToolTips;

// A clickable link label: opens its URL, or posts its command to the owner,
// on a left click and on Enter or Space while focused. A URL that the shown
// text does not contain is offered as the label's tooltip.
class CHyperLink : public CWnd
{
    DECLARE_DYNAMIC(CHyperLink)
    DECLARE_MESSAGE_MAP()

public:
    CHyperLink();
    ~CHyperLink() override;

    BOOL Create(const CString& strText, const CString& strUrl, int nCommand, CWnd* pParent);
    void SetLink(const CString& strText, const CString& strUrl, int nCommand);
    // The window text, or the URL when the text is empty.
    CString GetText() const;
    void UpdateTooltip();
    // One line; wrapped in nMaxWidth (reported as that width) when wider.
    // nMaxWidth < 1 means no limit.
    SIZE GetTextSize(int nMaxWidth);

    const CString& GetUrl() const { return m_strUrl; }
    int GetCommand() const { return m_nCommand; }
    bool IsHover() const { return m_bHover; }
    bool IsWrapped() const { return m_bWrapped; }
    // Tool 1 of the tooltip: the text last given to it, and whether it is there.
    const CString& GetToolText() const { return m_strToolText; }
    bool HasTool() const;

    bool m_bCentred; // set by the owner

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);

private:
    bool ShowsUrl() const;
    // Opens the URL, else posts the command (bAlways: also command 0).
    void Activate(bool bAlways);
    static bool IsActivationKey(UINT nChar);

    CString m_strUrl;
    int m_nCommand;
    CSkin* m_pSkin;
    bool m_bHover;
    bool m_bWrapped;
    CBitmap m_backBuffer;
    std::unique_ptr<CSToolTips> m_pToolTip; // created with the window
    CString m_strToolText;
};

#pragma once

#include "Shared/controls/SMenuBase.h"
#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

// A popup grid (10 columns) of the skin's item icons with an optional
// no-icon entry. The choice reaches the owner as UWM_ICON_CHOSEN (id or -1
// for no icon, menu), sent only while menu and owner still exist.
class CSIconMenu : public CSMenuBase
{
    DECLARE_DYNAMIC(CSIconMenu)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kColumns = 10;
    static constexpr int kHotNone = -100;
    static constexpr int kHotNoIcon = -1;

    explicit CSIconMenu(CSMenuBase* pParentMenu);

    // Icons firstId ... firstId + count - 1 show skin item icons firstImage
    // onwards; selectedId is framed (-1: none).
    void SetIcons(int nSelectedId, int nFirstId, int nFirstImage, int nCount, bool bNoIconEntry);
    int GetHot() const { return m_nHot; }
    int GetRowCount() const { return (m_nCount + kColumns - 1) / kColumns; }
    SIZE GetCellSize() const;
    // A cell index, kHotNoIcon (the no-icon row or an empty cell) or kHotNone.
    int HitTest(POINT point) const;
    RECT GetCellRect(int nCell) const;
    RECT GetNoIconRect() const { return m_noIcon; }

    void Popup(const RECT& anchor, int nPlacement, bool bAtLeastAnchorWidth) override;
    void Close(bool bNotify, CWnd* pTarget) override;
    void HighlightOpenSubMenuItem() override {}
    SIZE CalcSize() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void OnPaint();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);

private:
    void FillIds();

    bool m_bNoIconEntry;
    int m_nSelectedId;
    int m_nFirstId;
    int m_nFirstImage;
    int m_nCount;
    int m_nHot;
    CArray<int, int> m_ids;
    CString m_strNoIcon;
    RECT m_grid;
    RECT m_noIcon;
};

/*
 * Reads the card and icon coordinates of a skin and draws folder and note cards from those pieces.
 * LoadProductSettings cuts the source image into tiles for the normal and selected states and
 * stores them as pending, while drawing and measuring use m_pieces. DrawListCard picks the tile
 * set, lets DrawCardTiles paint the frame, then lays the header, preview and corner text on top,
 * so the frame has to come first. Source rectangles include their right and bottom edges, and card
 * distances are multiplied by the skin's scale.
 */
#include "AppSkin.h"

#include "Shared/core/ConfigFile.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/framework/CDC.h"
#include "Shared/themes/SkinReader.h"

#include <algorithm>

namespace
{
// The position of a key is the index that GetIconRect takes, so reordering the list changes which
// icon callers get. The length 11 is repeated in the load loop and in GetIconRect's range check.
const LPCWSTR kIconKeys[11] = {L"SB_Icon_Warning_Coord",  L"SB_Icon_Error_Coord",    L"SB_Icon_Info_Coord",
                               L"SB_Icon_Question_Coord", L"SB_Icon_Folder_Coord",   L"SB_Icon_Document_Coord",
                               L"SB_Icon_FileProps_Coord", L"SB_Icon_Security_Coord", L"SB_Icon_Update_Coord",
                               L"SB_Icon_App_Box_Coord",  L"SB_Icon_Alarm_Coord"};

// Pieces between column boundaries (the next boundary excluded) over rows.
RECT Between(int x0, int x1, int y, int nHeight)
{
    // Both edges of the result are inclusive. Boundaries 10 and 15 with y 20 and height 4 give
    // left 10, right 14, top 20, bottom 23, so neighbouring pieces share no column.
    return RECT{x0, y, x1 - 1, y + nHeight - 1};
}

// Builds the normal tiles from column boundaries and row heights, then derives the selected tiles
// by moving a copy. Both states therefore have the same piece sizes, and only the selected origin
// is read separately.
void ReadFolderTiles(CSkinReader& r, ProductSkinPieces& p)
{
    const POINT normal = r.Point(L"SB_FolderList_NormalFolderCoord");
    const POINT selected = r.Point(L"SB_FolderList_SelectedFolderCoord");
    const int top = r.Int(L"SB_FolderList_FolderTopHeight");
    const int fill = r.Int(L"SB_FolderList_FolderFillHeight");
    const int bottom = r.Int(L"SB_FolderList_FolderBottomHeight");
    const int lw = r.Int(L"SB_FolderList_FolderLeftWidth");
    const int lfw = r.Int(L"SB_FolderList_FolderLeftFillWidth");
    const int cw = r.Int(L"SB_FolderList_FolderCenterWidth");
    const int fw = r.Int(L"SB_FolderList_FolderFillWidth");
    const int rw = r.Int(L"SB_FolderList_FolderRightWidth");
    const int x0 = normal.x;
    const int x1 = x0 + lw;
    // The left fill, centre and right pieces come out one column narrower than their settings.
    // With x0 = 0 and widths 10, 6, 9, 4, 11 the boundaries are 0, 10, 15, 23, 27, 37, so the left
    // fill covers columns 10 to 14.
    const int x2 = x1 + lfw - 1;
    const int x3 = x2 + cw - 1;
    const int x4 = x3 + fw;
    const int x5 = x4 + rw - 1;
    CardTiles& t = p.folder[0];
    const int y = normal.y;
    const int xs[6] = {x0, x1, x2, x3, x4, x5};
    t.topCount = 5;
    for (int i = 0; i < 5; ++i)
    {
        t.top[i] = Between(xs[i], xs[i + 1], y, top);
    }
    // Below the top row a folder has only three pieces. The middle one runs from x1 to x4 and so
    // spans the left fill, centre and fill columns of the top row.
    const int rowX[4] = {x0, x1, x4, x5};
    for (int i = 0; i < 3; ++i)
    {
        t.middle[i] = Between(rowX[i], rowX[i + 1], y + top, fill);
        t.bottom[i] = Between(rowX[i], rowX[i + 1], y + top + fill, bottom);
    }
    p.folder[1] = t;
    const int dx = selected.x - normal.x;
    const int dy = selected.y - normal.y;
    for (RECT* pRect : {p.folder[1].top, p.folder[1].middle, p.folder[1].bottom})
    {
        // pRect is never advanced, so comparing it with the top array tells which row is being
        // moved: five pieces for the top, three for the others.
        for (int i = 0; i < (pRect == p.folder[1].top ? 5 : 3); ++i)
        {
            pRect[i] = OffsetPiece(pRect[i], dx, dy);
        }
    }
}

void ReadNoteTiles(CSkinReader& r, ProductSkinPieces& p)
{
    const POINT normal = r.Point(L"SB_NoteList_NormalNoteCoord");
    const POINT selected = r.Point(L"SB_NoteList_SelectedNoteCoord");
    const int heights[3] = {r.Int(L"SB_NoteList_NoteTopHeight"), r.Int(L"SB_NoteList_NoteFillHeight"),
                            r.Int(L"SB_NoteList_NoteBottomHeight")};
    const int lw = r.Int(L"SB_NoteList_NoteLeftWidth");
    const int fw = r.Int(L"SB_NoteList_NoteFillWidth");
    const int rw = r.Int(L"SB_NoteList_NoteRightWidth");
    // The fill and right pieces are one column narrower than their settings, as with folders.
    // Starting at 0 with widths 8, 5, 9 the boundaries are 0, 8, 12, 20.
    const int xs[4] = {normal.x, normal.x + lw, normal.x + lw + fw - 1, normal.x + lw + fw - 1 + rw - 1};
    for (int k = 0; k < 2; ++k)
    {
        CardTiles& t = p.note[k];
        // Pass 0 builds the normal tiles with no shift, and pass 1 the selected ones, moved by the
        // distance between the two origins.
        const int dx = k == 1 ? selected.x - normal.x : 0;
        int y = normal.y + (k == 1 ? selected.y - normal.y : 0);
        RECT* rows[3] = {t.top, t.middle, t.bottom};
        // DrawCardTiles finds the top right corner at topCount - 1, so this count must match the
        // number of top pieces filled in.
        t.topCount = 3;
        for (int row = 0; row < 3; ++row)
        {
            for (int i = 0; i < 3; ++i)
            {
                rows[row][i] = Between(xs[i] + dx, xs[i + 1] + dx, y, heights[row]);
            }
            // Rows are stacked without gaps: heights 6, 4 and 7 start at y, y + 6 and y + 10.
            y += heights[row];
        }
    }
}
} // namespace

CAppSkin::CAppSkin() = default;

CAppSkin::~CAppSkin() = default;

RECT CAppSkin::GetIconRect(int nIconIndex) const
{
    // An index outside 0 to 10 gives an all-zero rectangle instead of reading past the array.
    return nIconIndex >= 0 && nIconIndex < 11 ? m_pieces.icons[nIconIndex] : RECT{};
}

void CAppSkin::ApplyPixelFunction(SkinPixelFunction pfn, void* pUserData)
{
    CSkin::ApplyPixelFunction(pfn, pUserData);
}

// Collects the values in a local and asks the reader once, after the last read, whether all went
// well. On failure m_pending keeps its previous content. On success only m_pending changes, so the
// pieces used for drawing are not touched here.
bool CAppSkin::LoadProductSettings(const CString& strSkinFilePath, CConfigFile& config)
{
    CSkinReader r(config, strSkinFilePath);
    ProductSkinPieces p;
    for (int i = 0; i < 11; ++i)
    {
        p.icons[i] = r.Rect(kIconKeys[i]);
    }
    ReadFolderTiles(r, p);
    ReadNoteTiles(r, p);
    p.folderHeaderTop = r.Int(L"SB_FolderList_DistFromTopCornerToFolderHeader");
    p.folderHeaderHeight = r.Int(L"SB_FolderList_FolderHeaderHeight");
    p.noteHeaderTop = r.Int(L"SB_FolderList_DistFromTopCornerToNoteHeader");
    p.noteHeaderRight = r.Int(L"SB_FolderList_DistFromRightCornerToNoteHeader");
    p.noteHeaderHeight = r.Int(L"SB_FolderList_NoteHeaderHeight");
    p.headerToPreview = r.Int(L"SB_FolderList_DistFromHeaderToPreview");
    p.previewBottom = r.Int(L"SB_FolderList_DistFromBottomCornerToPreview");
    p.textLeft = r.Int(L"SB_FolderList_DistFromLeftCornerToText");
    p.textRight = r.Int(L"SB_FolderList_DistFromRightCornerToText");
    if (!r.IsOk())
    {
        return false;
    }
    m_pending = p;
    return true;
}

// Takes the larger bottom right corner of the normal folder and note tiles, adds one and scales.
// Corners of 12 by 9 and 10 by 14 at scale 2 give 26 by 30.
SIZE CAppSkin::GetCardMinSize() const
{
    const RECT& folder = m_pieces.folder[0].bottom[2];
    const RECT& note = m_pieces.note[0].bottom[2];
    const int s = GetScale();
    return SIZE{(std::max(PieceWidth(folder), PieceWidth(note)) + 1) * s,
                (std::max(PieceHeight(folder), PieceHeight(note)) + 1) * s};
}

// Places the four corners unstretched and fills the space between them with stretched pieces. The
// card's right and bottom edges belong to the card, hence the + 1 when a corner is set back from
// them: right edge 199 and a scaled width of 10 start the corner at 190.
void CAppSkin::DrawCardTiles(CDC* pDC, const CardTiles& t, bool bIsFolder, const RECT& card)
{
    const int s = GetScale();
    const RECT& tl = t.top[0];
    const RECT& tr = t.top[t.topCount - 1];
    const RECT& bl = t.bottom[0];
    const RECT& br = t.bottom[2];
    const int nRightX = card.right - s * PieceWidth(tr) + 1;
    const int nTopEnd = card.top + s * PieceHeight(tl);
    const int nBottomY = card.bottom - s * PieceHeight(bl) + 1;
    DrawPiece(pDC, tl, card.left, card.top);
    DrawPiece(pDC, tr, nRightX, card.top);
    DrawPiece(pDC, bl, card.left, nBottomY);
    DrawPiece(pDC, br, card.right - s * PieceWidth(br) + 1, card.bottom - s * PieceHeight(br) + 1);
    // On a small card the corners can meet or overlap, which leaves an inverted rectangle for the
    // fill between them. Such a fill is left out.
    auto stretch = [&](const RECT& piece, const RECT& dest) {
        if (dest.right >= dest.left && dest.bottom >= dest.top)
        {
            StretchPiece(pDC, piece, dest);
        }
    };
    const int nLeftEnd = card.left + s * PieceWidth(tl);
    // A folder's top edge has two stretched runs, top[1] and top[3], with top[2] between them at
    // its own proportions. A note's top edge has the single run top[1].
    if (bIsFolder)
    {
        const int nTab = card.left + std::max<int>(PieceWidth(tl), (card.right - card.left) / 5);
        stretch(t.top[1], RECT{nLeftEnd, card.top, nTab, nTopEnd - 1});
        DrawPiece(pDC, t.top[2], nTab + 1, card.top);
        stretch(t.top[3], RECT{nTab + 1 + s * PieceWidth(t.top[2]), card.top, nRightX - 1, nTopEnd - 1});
    }
    else
    {
        stretch(t.top[1], RECT{nLeftEnd, card.top, nRightX - 1, nTopEnd - 1});
    }
    stretch(t.middle[0], RECT{card.left, nTopEnd, card.left + s * PieceWidth(t.middle[0]) - 1, nBottomY - 1});
    stretch(t.middle[2], RECT{card.right - s * PieceWidth(t.middle[2]) + 1, nTopEnd, card.right, nBottomY - 1});
    // The centre uses the widths of the side pieces, which may differ from those of the corners.
    // It ends one pixel before the right side begins: with right edge 199 and side width 5 it
    // stops at 194 and the side starts at 195.
    stretch(t.middle[1], RECT{card.left + s * PieceWidth(t.middle[0]), nTopEnd,
                              card.right - s * PieceWidth(t.middle[2]), nBottomY - 1});
    stretch(t.bottom[1], RECT{card.left + s * PieceWidth(bl), nBottomY, card.right - s * PieceWidth(br),
                              card.bottom});
}

// Draws the item's icons from the left, then the header in the room that remains. Icons are
// centred vertically: a header from 10 to 30 with an icon 16 high puts it at 12.
void CAppSkin::DrawCardHeader(CDC* pDC, const RECT& header, const CString& strText, const ICardItem& item)
{
    const SIZE icon = GetTreeIconSize();
    const int nIcons = item.GetCardIconCount();
    int x = header.left;
    for (int i = 0; i < nIcons; ++i)
    {
        DrawTreeIcon(pDC, POINT{x, header.top + (header.bottom - header.top - icon.cy) / 2}, item.GetCardIcon(i));
        x += icon.cx + 1;
    }
    // x already includes the one pixel gap after the last icon, and two more are added before the
    // text. One icon 16 wide at left 0 puts the text at 19.
    RECT text = {nIcons > 0 ? x + 2 : header.left, header.top, header.right, header.bottom};
    const COLORREF crHeader = item.GetCardHeaderColor();
    // The text is centred only when there are no icons; otherwise it follows them. DT_NOPREFIX
    // keeps an ampersand in a title visible instead of turning it into an underline.
    UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS |
                   (nIcons == 0 ? DT_CENTER : 0) | (IsMirroredLayout(false) ? DT_RTLREADING : 0);
    const int nSaved = pDC->SaveDC();
    pDC->SelectObject(GetBoldFont());
    pDC->SetBkMode(TRANSPARENT);
    // An item colour of 0xFEFFFF selects the skin's own header colour; other values are used as
    // they are.
    pDC->SetTextColor(crHeader != 0xFEFFFF ? crHeader : GetColor(SkinColorFontHeader));
    ::DrawTextW(pDC->GetSafeHdc(), strText, strText.GetLength(), &text, nFormat);
    pDC->RestoreDC(nSaved);
}

void CAppSkin::DrawListCard(CDC* pDC, bool bIsFolder, const RECT& card, const CString& strHeader,
                            const CString& strPreview, const CString& strCornerText, const ICardItem& item,
                            bool bSelected)
{
    if (pDC == nullptr)
    {
        return;
    }
    const int s = GetScale();
    const ProductSkinPieces& p = m_pieces;
    const CardTiles& tiles = (bIsFolder ? p.folder : p.note)[bSelected ? 1 : 0];
    DrawCardTiles(pDC, tiles, bIsFolder, card);
    const int nHeaderHeight = s * (bIsFolder ? p.folderHeaderHeight : p.noteHeaderHeight);
    // The bottom is filled in on the next statement, once the top is known. Notes have their own
    // right margin for the header, while the left margin is shared with folders and with the
    // preview.
    RECT header = {card.left + s * p.textLeft, card.top + s * (bIsFolder ? p.folderHeaderTop : p.noteHeaderTop),
                   card.right - s * (bIsFolder ? p.textRight : p.noteHeaderRight), 0};
    header.bottom = header.top + nHeaderHeight;
    RECT preview = {header.left, header.bottom + s * p.headerToPreview, card.right - s * p.textRight,
                    card.bottom - s * p.previewBottom};
    // A header without text is still drawn when the item has icons. An empty rectangle, as on a
    // very small card, skips both.
    if (!::IsRectEmpty(&header) && (!strHeader.IsEmpty() || item.GetCardIconCount() > 0))
    {
        DrawCardHeader(pDC, header, strHeader, item);
    }
    const int nSaved = pDC->SaveDC();
    pDC->SetBkMode(TRANSPARENT);
    RECT corner = {0, 0, 0, 0};
    // The corner text appears only if the preview is more than three header heights tall. With a
    // header of 20 the preview must exceed 60, so short cards keep their room for the preview.
    const bool bCorner = !strCornerText.IsEmpty() && 3 * nHeaderHeight < preview.bottom - preview.top;
    if (bCorner)
    {
        // The font has to be selected before measuring, since DT_CALCRECT works with the font
        // currently in the device context. It must also be the font used for drawing the corner
        // text below.
        pDC->SelectObject(GetNormalFont());
        RECT measure = {0, 0, 0, 0};
        ::DrawTextW(pDC->GetSafeHdc(), strCornerText, strCornerText.GetLength(), &measure,
                    DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
        const int nWidth = measure.right - measure.left;
        corner.right = card.right - s * PieceWidth(tiles.middle[2]);
        corner.bottom = preview.bottom - 2;
        // The box grows leftwards from the right frame piece by the text width plus 7 pixels. A
        // text 40 wide with its right edge at 190 starts at 143.
        corner.left = corner.right - nWidth - 7;
        corner.top = corner.bottom - (measure.bottom - measure.top);
        if (corner.left > preview.left)
        {
            // Cuts the corner out of the clip region so that preview text does not run beneath the
            // corner text. This is left out when the corner reaches the preview's left edge.
            pDC->ExcludeClipRect(&corner);
        }
    }
    if (!::IsRectEmpty(&preview) && !strPreview.IsEmpty())
    {
        pDC->SelectObject(GetNormalFont());
        pDC->SetTextColor(GetColor(SkinColorFont));
        ::DrawTextW(pDC->GetSafeHdc(), strPreview, strPreview.GetLength(), &preview,
                    DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS |
                        (IsMirroredLayout(false) ? DT_RIGHT | DT_RTLREADING : 0));
    }
    // Restoring here also removes the corner's exclusion from the clip region. Without this step
    // the corner text drawn next would be clipped away.
    pDC->RestoreDC(nSaved);
    if (bCorner)
    {
        const int nCornerSaved = pDC->SaveDC();
        // Keeps the corner text inside its measured box, within its own save and restore so that
        // the caller's clip region comes back unchanged.
        pDC->IntersectClipRect(&corner);
        pDC->SetBkMode(TRANSPARENT);
        pDC->SelectObject(GetNormalFont());
        pDC->SetTextColor(GetColor(SkinColorInactiveFont));
        ::DrawTextW(pDC->GetSafeHdc(), strCornerText, strCornerText.GetLength(), &corner,
                    DT_SINGLELINE | DT_RIGHT | DT_BOTTOM | DT_NOPREFIX);
        pDC->RestoreDC(nCornerSaved);
    }
}

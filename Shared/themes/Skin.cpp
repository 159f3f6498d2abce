#include "Skin.h"

#include "Shared/core/Color.h"
#include "Shared/core/FileUtils.h"
#include "Shared/document/images/DibImage.h"
#include "Shared/core/Logger.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/SkinList.h"
#include "Shared/themes/UIFont.h"
#include "Shared/framework/CBrush.h"
#include "Shared/framework/CDC.h"
#include "Shared/framework/CPen.h"

namespace
{
CSkin* g_pSkin = nullptr;
const wchar_t kSkinInfoName[] = L"SkinInfo.ini";

// The skin's defaults, used until skin descriptions are read: a light look.
const COLORREF kDefaultColors[SkinColorCount] = {
    RGB(240, 240, 240), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(255, 255, 255), RGB(30, 60, 120),
    RGB(0, 0, 0),       RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(128, 128, 128), RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(128, 128, 128), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(160, 160, 160),
    RGB(204, 228, 247), RGB(204, 228, 247), RGB(153, 209, 255), RGB(250, 250, 250), RGB(240, 240, 240),
    RGB(51, 153, 255),  RGB(255, 255, 255), 0,                  0,                  RGB(0, 0, 0),
    RGB(160, 160, 160), RGB(96, 96, 96),    RGB(200, 200, 200), RGB(128, 128, 128), RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(51, 153, 255),  RGB(200, 200, 200), RGB(96, 96, 96)};

const SIZE kDefaultTreeIconSize = {16, 16};
const SIZE kDefaultAttachmentIconSize = {96, 72};
const RECT kDefaultAttachmentCaptionInsets = {4, 40, 4, 2};

// Shapes drawn in place of skin image pieces: outline pen and fill brush
// selected for the lifetime of the object.
class CShapeTools
{
public:
    CShapeTools(CDC* pDC, COLORREF crLine, COLORREF crFill) : m_pDC(pDC)
    {
        m_pen.CreatePen(PS_SOLID, 1, crLine);
        m_brush.CreateSolidBrush(crFill);
        m_hOldPen = pDC->SelectObject(static_cast<HGDIOBJ>(m_pen.m_hObject));
        m_hOldBrush = pDC->SelectObject(static_cast<HGDIOBJ>(m_brush.m_hObject));
    }
    ~CShapeTools()
    {
        m_pDC->SelectObject(m_hOldPen);
        m_pDC->SelectObject(m_hOldBrush);
    }
    CShapeTools(const CShapeTools&) = delete;
    CShapeTools& operator=(const CShapeTools&) = delete;

private:
    CDC* m_pDC;
    CPen m_pen;
    CBrush m_brush;
    HGDIOBJ m_hOldPen;
    HGDIOBJ m_hOldBrush;
};

// The rectangle of a square glyph centred in an inclusive rectangle, as an
// exclusive GDI rectangle.
RECT CenteredSquare(const RECT& rect)
{
    int nWidth = rect.right - rect.left + 1;
    int nHeight = rect.bottom - rect.top + 1;
    int nSide = nWidth < nHeight ? nWidth : nHeight;
    RECT square;
    square.left = rect.left + (nWidth - nSide) / 2;
    square.top = rect.top + (nHeight - nSide) / 2;
    square.right = square.left + nSide;
    square.bottom = square.top + nSide;
    return square;
}

void DrawCheckMark(CDC* pDC, const RECT& box, COLORREF cr)
{
    int nSide = box.right - box.left;
    CPen pen;
    pen.CreatePen(PS_SOLID, nSide >= 12 ? 2 : 1, cr);
    HGDIOBJ hOld = pDC->SelectObject(static_cast<HGDIOBJ>(pen.m_hObject));
    pDC->MoveTo(box.left + nSide / 5, box.top + nSide / 2);
    pDC->LineTo(box.left + nSide * 2 / 5, box.top + nSide * 3 / 4);
    pDC->LineTo(box.left + nSide * 4 / 5, box.top + nSide / 4);
    pDC->SelectObject(hOld);
}

void DrawClock(CDC* pDC, const RECT& box, COLORREF crLine, COLORREF crFill)
{
    CShapeTools tools(pDC, crLine, crFill);
    pDC->Ellipse(&box);
    int cx = (box.left + box.right) / 2;
    int cy = (box.top + box.bottom) / 2;
    int nSide = box.right - box.left;
    pDC->MoveTo(cx, cy);
    pDC->LineTo(cx, box.top + nSide / 5);
    pDC->MoveTo(cx, cy);
    pDC->LineTo(box.right - nSide / 4, cy);
}
} // namespace

CSkin::CSkin()
    : m_nZoom(100), m_nScale(1), m_treeIconSize(kDefaultTreeIconSize),
      m_attachmentIconSize(kDefaultAttachmentIconSize), m_attachmentCaptionInsets(kDefaultAttachmentCaptionInsets),
      m_strNormalFontName(L"MS Shell Dlg"), m_nNormalFontSize(85)
{
    SetDefaultColors();
    g_pSkin = this;
}

void CSkin::SetDefaultColors()
{
    for (int i = 0; i < SkinColorCount; ++i)
    {
        m_colors[i] = kDefaultColors[i];
    }
    m_colors[SkinColorFontBtnNormal] = m_colors[SkinColorFont];
    m_colors[SkinColorFontBtnPressed] = m_colors[SkinColorFont];
    m_colors[SkinColorFontBtnHighlighted] = m_colors[SkinColorFont];
    m_colors[SkinColorFontBtnDisabled] = m_colors[SkinColorInactiveFont];
    CColor selection(m_colors[SkinColorListCtlSelection]);
    selection.AddToChannels(8);
    m_colors[SkinColorListCtlSelectionInactive] = selection;
    CColor selectionFont(m_colors[SkinColorListCtlSelectionFont]);
    selectionFont.AddToChannels(8);
    m_colors[SkinColorListCtlSelectionFontInactive] = selectionFont;
    m_colors[SkinColorTextEditorDefaultTableFrame] = m_colors[SkinColorTreeOutlineHighlighted];
}

COLORREF CSkin::GetColor(int nIndex) const
{
    return nIndex >= 0 && nIndex < SkinColorCount ? m_colors[nIndex] : 0;
}

void CSkin::SetColor(int nIndex, COLORREF cr)
{
    if (nIndex >= 0 && nIndex < SkinColorCount)
    {
        m_colors[nIndex] = cr;
    }
}

SIZE CSkin::GetTreeIconSize() const
{
    SIZE size = {m_treeIconSize.cx * m_nScale, m_treeIconSize.cy * m_nScale};
    return size;
}

SIZE CSkin::GetAttachmentIconSize() const
{
    SIZE size = {m_attachmentIconSize.cx * m_nScale, m_attachmentIconSize.cy * m_nScale};
    return size;
}

CFont* CSkin::GetNormalFont()
{
    if (m_fontNormal.GetSafeHandle() == nullptr)
    {
        CreateFonts();
    }
    return &m_fontNormal;
}

// Until skin images load, icons are simple shapes in the skin's colours:
// 5 a checked box, 6 an empty box, 7 a clock, any other a filled square.
// Extra transparency fades the shape toward the background.
void CSkin::DrawTreeIconInRect(CDC* pDC, const RECT& rect, int nIndex, const DibBlendParams* pBlend)
{
    if (pDC == nullptr || rect.right < rect.left || rect.bottom < rect.top)
    {
        return;
    }
    RECT box = CenteredSquare(rect);
    InflateRect(&box, -(box.right - box.left) / 8, -(box.bottom - box.top) / 8);
    COLORREF crLine = m_colors[SkinColorFont];
    COLORREF crFill = m_colors[SkinColorViewBackground];
    if (pBlend != nullptr && pBlend->m_nExtraTransparency > 0)
    {
        COLORREF crBack = pBlend->m_pBackground != nullptr ? *pBlend->m_pBackground : crFill;
        crLine = CColor::Mix(crLine, crBack, pBlend->m_nExtraTransparency);
        crFill = CColor::Mix(crFill, crBack, pBlend->m_nExtraTransparency);
    }
    if (nIndex == SkinTreeIconAlarm)
    {
        DrawClock(pDC, box, crLine, crFill);
        return;
    }
    CShapeTools tools(pDC, crLine, nIndex == SkinTreeIconChecked || nIndex == SkinTreeIconUnchecked
                                       ? crFill
                                       : m_colors[SkinColorTreeOutline]);
    pDC->Rectangle(&box);
    if (nIndex == SkinTreeIconChecked)
    {
        DrawCheckMark(pDC, box, crLine);
    }
}

// The default attachment icon: a page with a folded corner in the upper part
// of the rectangle, above the caption area.
RECT CSkin::DrawAttachmentIcon(CDC* pDC, const RECT& rect, const DibBlendParams*)
{
    RECT caption = rect;
    caption.left += m_attachmentCaptionInsets.left;
    caption.top += m_attachmentCaptionInsets.top;
    caption.right -= m_attachmentCaptionInsets.right;
    caption.bottom -= m_attachmentCaptionInsets.bottom;
    if (pDC == nullptr || rect.right < rect.left || rect.bottom < rect.top)
    {
        return caption;
    }
    RECT area = rect;
    area.bottom = caption.top > rect.top ? caption.top : rect.bottom;
    RECT page = CenteredSquare(area);
    int nSide = page.right - page.left;
    page.left += nSide / 6;
    page.right -= nSide / 6;
    int nFold = nSide / 4;
    POINT points[5] = {{page.left, page.top},
                       {page.right - nFold, page.top},
                       {page.right, page.top + nFold},
                       {page.right, page.bottom},
                       {page.left, page.bottom}};
    CShapeTools tools(pDC, m_colors[SkinColorFont], m_colors[SkinColorViewBackground]);
    pDC->Polygon(points, 5);
    pDC->MoveTo(page.right - nFold, page.top);
    pDC->LineTo(page.right - nFold, page.top + nFold);
    pDC->LineTo(page.right, page.top + nFold);
    return caption;
}

CSkin::~CSkin()
{
    if (g_pSkin == this)
    {
        g_pSkin = nullptr;
    }
}

CSkin* CSkin::GetSkin()
{
    return g_pSkin;
}

bool CSkin::Load(const CString& strName, bool, bool, CSkinList* pList, int)
{
    CSkinList ownList;
    CSkinList& skins = pList != nullptr ? *pList : ownList;
    CString path = GetResourceFolder(ResourceFolderSkins) + strName + L"\\" + kSkinInfoName;
    for (int i = 0; i < skins.GetCount(); ++i)
    {
        if (skins.GetThemeName(i) == strName)
        {
            path = skins.GetFolderPath(i) + kSkinInfoName;
            break;
        }
    }
    if (!strName.IsEmpty() && LoadFrom(path))
    {
        return true;
    }
    LogPrintf(L"Error: Unable to load skin file %s - it is corrupted or does not exists. Reverting to default skin.",
              path.GetString());
    return LoadFrom(GetDefaultResourceFolder(ResourceFolderSkins) + kSkinInfoName);
}

bool CSkin::LoadFrom(const CString& strSkinInfoPath)
{
    if (!FileExists(strSkinInfoPath))
    {
        return false;
    }
    m_strLoadedPath = strSkinInfoPath;
    return true;
}

bool CSkin::UpdateScale()
{
    return false;
}

void CSkin::CreateFonts()
{
    m_fontNormal.DeleteObject();
    HFONT hFont = CreateUIFont(m_nNormalFontSize, m_strNormalFontName, false, false, this);
    if (hFont == nullptr)
    {
        hFont = CreateUIFont(90, L"MS Shell Dlg", false, false, this);
    }
    m_fontNormal.Attach(hFont);
}

/*
 * Reads typed skin values from a config file and cuts the nine source rectangles of a stretchable
 * frame out of them. Each read tests the shared m_bOk flag first and Fail clears it, so a caller
 * can issue a run of reads and ask IsOk once at the end. Numbers are clamped before they are
 * returned. SkinElementMetrics::Load shows the pattern: required keys through the reader, then the
 * geometry, then optional distances straight from the config.
 */
#include "SkinReader.h"

#include "Shared/core/ConfigFile.h"
#include "Shared/core/Logger.h"
#include "Shared/themes/SkinPieces.h"

#include <algorithm>

int ClampSkinLength(int nValue)
{
    return std::clamp(nValue, 0, kMaxSkinLength);
}

int ClampSkinCoord(int nValue)
{
    return std::clamp(nValue, 0, kMaxSkinCoord);
}

int CSkinReader::Int(LPCWSTR pszKey)
{
    int nValue = 0;
    if (m_bOk && !m_config.GetInt(pszKey, nValue))
    {
        Fail(pszKey);
    }
    return m_bOk ? ClampSkinLength(nValue) : 0;
}

POINT CSkinReader::Point(LPCWSTR pszKey)
{
    LONG x = 0;
    LONG y = 0;
    if (m_bOk && !m_config.GetPoint(pszKey, x, y))
    {
        Fail(pszKey);
    }
    return m_bOk ? POINT{ClampSkinCoord(x), ClampSkinCoord(y)} : POINT{0, 0};
}

// Goes through Point, so each part is clamped twice: 40000 becomes 32767 as a coordinate and then
// 512 as a length.
SIZE CSkinReader::Size(LPCWSTR pszKey)
{
    const POINT point = Point(pszKey);
    return SIZE{ClampSkinLength(point.x), ClampSkinLength(point.y)};
}

RECT CSkinReader::Rect(LPCWSTR pszKey)
{
    RECT rect = {};
    if (m_bOk && !m_config.GetRect(pszKey, rect))
    {
        Fail(pszKey);
    }
    if (!m_bOk)
    {
        return RECT{};
    }
    const int nLeft = ClampSkinCoord(rect.left);
    const int nTop = ClampSkinCoord(rect.top);
    // Right and bottom are raised to at least left and top, so a reversed rectangle with left 50
    // and right 20 comes out as 50 to 50.
    return RECT{nLeft, nTop, std::max(nLeft, ClampSkinCoord(rect.right)), std::max(nTop, ClampSkinCoord(rect.bottom))};
}

RECT CSkinReader::Insets(LPCWSTR pszKey)
{
    RECT rect = {};
    if (m_bOk && !m_config.GetRect(pszKey, rect))
    {
        Fail(pszKey);
    }
    if (!m_bOk)
    {
        return RECT{};
    }
    return RECT{ClampSkinLength(rect.left), ClampSkinLength(rect.top), ClampSkinLength(rect.right),
                ClampSkinLength(rect.bottom)};
}

COLORREF CSkinReader::Color(LPCWSTR pszKey)
{
    COLORREF cr = 0;
    if (m_bOk && !m_config.GetColor(pszKey, cr))
    {
        Fail(pszKey);
    }
    return m_bOk ? cr : 0;
}

CString CSkinReader::String(LPCWSTR pszKey)
{
    CString strValue;
    if (m_bOk && !m_config.GetString(pszKey, strValue))
    {
        Fail(pszKey);
    }
    return strValue;
}

void CSkinReader::Fail(LPCWSTR pszKey)
{
    if (m_bOk)
    {
        LogPrintf(L"Error: Cannot get skin config file value %s (skin file name - %s)", pszKey, m_strPath.GetString());
    }
    m_bOk = false;
}

// The last pixel is x + nWidth - 1: x 10 and width 5 give 10 to 14. A width of 0 gives right = x -
// 1, which PieceWidth turns back into 0.
RECT MakePiece(int x, int y, int nWidth, int nHeight)
{
    return RECT{x, y, x + nWidth - 1, y + nHeight - 1};
}

RECT OffsetPiece(const RECT& piece, int dx, int dy)
{
    return RECT{piece.left + dx, piece.top + dy, piece.right + dx, piece.bottom + dy};
}

bool SkinElementMetrics::Load(const CConfigFile& config, LPCWSTR pszPrefix, LPCWSTR pszSuffix,
                              const CString& strPath)
{
    CSkinReader reader(config, strPath);
    const CString prefix(pszPrefix);
    const POINT at = reader.Point(prefix + pszSuffix + L"Coord");
    const int nTop = reader.Int(prefix + L"TopHeight");
    const int nCentreHeight = reader.Int(prefix + L"CenterHeight");
    const int nBottom = reader.Int(prefix + L"BottomHeight");
    const int nLeft = reader.Int(prefix + L"LeftWidth");
    const int nCentreWidth = reader.Int(prefix + L"CenterWidth");
    const int nRight = reader.Int(prefix + L"RightWidth");
    // Leaving before the first assignment keeps the pieces and distances of this object as they
    // were when a required key fails.
    if (!reader.IsOk())
    {
        return false;
    }
    // Column and row starts: with at.x 100, left width 8 and centre width 20, the columns begin at
    // 100, 108 and 128.
    const int x1 = at.x + nLeft;
    const int x2 = x1 + nCentreWidth;
    const int y1 = at.y + nTop;
    const int y2 = y1 + nCentreHeight;
    topLeft = MakePiece(at.x, at.y, nLeft, nTop);
    top = MakePiece(x1, at.y, nCentreWidth, nTop);
    topRight = MakePiece(x2, at.y, nRight, nTop);
    left = MakePiece(at.x, y1, nLeft, nCentreHeight);
    centre = MakePiece(x1, y1, nCentreWidth, nCentreHeight);
    right = MakePiece(x2, y1, nRight, nCentreHeight);
    bottomLeft = MakePiece(at.x, y2, nLeft, nBottom);
    bottom = MakePiece(x1, y2, nCentreWidth, nBottom);
    bottomRight = MakePiece(x2, y2, nRight, nBottom);
    // The distances start as the border sizes. Their keys are optional, so they are read past the
    // reader and a missing one does not fail the load.
    distTop = nTop;
    distBottom = nBottom;
    distLeft = nLeft;
    distRight = nRight;
    config.GetInt(prefix + L"DistTopToClientArea", distTop);
    config.GetInt(prefix + L"DistBottomToClientArea", distBottom);
    config.GetInt(prefix + L"DistLeftToClientArea", distLeft);
    config.GetInt(prefix + L"DistRightToClientArea", distRight);
    // Those direct reads also skipped the reader's clamping, so it is done here.
    for (int* pDistance : {&distTop, &distBottom, &distLeft, &distRight})
    {
        *pDistance = ClampSkinLength(*pDistance);
    }
    return true;
}

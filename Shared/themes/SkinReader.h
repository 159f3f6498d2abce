#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

class CConfigFile;

// Every number of a description is held to a sane range, so that no size
// or coordinate can overflow when the drawing code adds and scales them:
// lengths (piece sizes, insets, distances) lie in 0..kMaxSkinLength and
// coordinates in the image in 0..kMaxSkinCoord (image pixels).
const int kMaxSkinLength = 512;
const int kMaxSkinCoord = 32767;
int ClampSkinLength(int nValue);
int ClampSkinCoord(int nValue);

// Reads required skin keys: the first missing or malformed one logs
// "Error: Cannot get skin config file value ..." and every later read does
// nothing, so a load stops with exactly one error line. Values are clamped:
// Int, Size and Insets are lengths; Point and Rect are image coordinates.
class CSkinReader
{
public:
    CSkinReader(const CConfigFile& config, const CString& strPath) : m_config(config), m_strPath(strPath) {}

    bool IsOk() const { return m_bOk; }
    const CConfigFile& GetConfig() const { return m_config; }
    const CString& GetPath() const { return m_strPath; }

    int Int(LPCWSTR pszKey);
    POINT Point(LPCWSTR pszKey);
    SIZE Size(LPCWSTR pszKey);
    RECT Rect(LPCWSTR pszKey);
    // A rectangle read as four insets left, top, right, bottom.
    RECT Insets(LPCWSTR pszKey);
    COLORREF Color(LPCWSTR pszKey);
    CString String(LPCWSTR pszKey);
    void Fail(LPCWSTR pszKey);

private:
    const CConfigFile& m_config;
    CString m_strPath;
    bool m_bOk = true;
};

// A piece of width x height at (x, y), as an inclusive rectangle.
RECT MakePiece(int x, int y, int nWidth, int nHeight);
// The piece moved by (dx, dy).
RECT OffsetPiece(const RECT& piece, int dx, int dy);
inline int PieceWidth(const RECT& piece)
{
    return piece.right - piece.left + 1;
}
inline int PieceHeight(const RECT& piece)
{
    return piece.bottom - piece.top + 1;
}

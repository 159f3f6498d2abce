/*
 * Declares a bitmap wrapper that adds creation, loading and bit access to the handle kept by its
 * GDI base class. A Create or Load call, or an attached handle, has to come before the queries and
 * bit copies.
 */
#pragma once

#include "CGdiObject.h"
#include "CSize.h"

class CDC;

// A device-dependent bitmap (or a DIB section attached to it).
class CBitmap : public CGdiObject
{
    DECLARE_DYNAMIC(CBitmap)

public:
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }

    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
    BOOL CreateBitmapIndirect(LPBITMAP lpBitmap);
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    BOOL CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight);
    // Bitmap resources of the program's own module.
    BOOL LoadBitmap(LPCWSTR lpszResourceName);
    BOOL LoadBitmap(UINT nIDResource);
    // nIDBitmap names a predefined system bitmap, not a resource of the program.
    BOOL LoadOEMBitmap(UINT nIDBitmap);

    int GetBitmap(BITMAP* pBitMap) const;
    DWORD SetBitmapBits(DWORD dwCount, const void* lpBits);
    DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const;
    CSize SetBitmapDimension(int nWidth, int nHeight);
    CSize GetBitmapDimension() const;
};

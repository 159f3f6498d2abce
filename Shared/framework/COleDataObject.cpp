/*
 * Reads formats out of an attached IDataObject and turns the answers into something the caller
 * owns: a medium, a global block or a file. The object pointer and its format enumerator go
 * together: Attach, Release and the destructor all pass through Detach, which drops the
 * enumerator. GetGlobalData and GetFileData build on GetData and then settle who owns the medium
 * it returned. BeginEnumFormats must come before GetNextFormat, which returns FALSE without an
 * enumerator.
 */
#include "COleDataObject.h"

#include "COleStreamFile.h"
#include "CSharedFile.h"

#include <cstring>

namespace
{
const DWORD kAnyMedium =
    TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_ISTORAGE | TYMED_FILE | TYMED_GDI | TYMED_MFPICT | TYMED_ENHMF;

// A copy of the stream's whole content in a new moveable block.
HGLOBAL ReadStreamToGlobal(LPSTREAM lpStream)
{
    STATSTG stat = {};
    // The size limit keeps the cast to ULONG below from cutting off a 64-bit length.
    if (FAILED(lpStream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > 0x7FFFFFFF)
    {
        return nullptr;
    }
    ULONG nSize = static_cast<ULONG>(stat.cbSize.QuadPart);
    // An empty stream still gets one byte, because a moveable block of size 0 is created discarded
    // and cannot be locked.
    HGLOBAL hGlobal = ::GlobalAlloc(GMEM_MOVEABLE, nSize > 0 ? nSize : 1);
    void* p = hGlobal != nullptr ? ::GlobalLock(hGlobal) : nullptr;
    if (p == nullptr)
    {
        if (hGlobal != nullptr)
        {
            ::GlobalFree(hGlobal);
        }
        return nullptr;
    }
    LARGE_INTEGER zero = {};
    ULONG nRead = 0;
    // The stream may arrive positioned anywhere, so it is rewound before reading.
    HRESULT hr = lpStream->Seek(zero, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(hr))
    {
        hr = lpStream->Read(p, nSize, &nRead);
    }
    ::GlobalUnlock(hGlobal);
    // A short read counts as failure, so the caller never gets a block with an unfilled tail.
    if (FAILED(hr) || nRead != nSize)
    {
        ::GlobalFree(hGlobal);
        return nullptr;
    }
    return hGlobal;
}
} // namespace

FORMATETC AfxMakeFormatEtc(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc, DWORD tymed)
{
    if (lpFormatEtc != nullptr)
    {
        // The caller's description keeps its own medium types here; the tymed argument is used
        // only when there is none.
        FORMATETC formatEtc = *lpFormatEtc;
        formatEtc.cfFormat = cfFormat;
        return formatEtc;
    }
    return FORMATETC{cfFormat, nullptr, DVASPECT_CONTENT, -1, tymed};
}

COleDataObject::COleDataObject() : m_lpDataObject(nullptr), m_lpEnumerator(nullptr), m_bAutoRelease(TRUE)
{
}

COleDataObject::~COleDataObject()
{
    Release();
}

void COleDataObject::Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease)
{
    Release();
    m_lpDataObject = lpDataObject;
    m_bAutoRelease = bAutoRelease;
}

LPDATAOBJECT COleDataObject::Detach()
{
    // The enumerator belongs to the object being let go, so it is released even though the object
    // itself is handed back.
    if (m_lpEnumerator != nullptr)
    {
        m_lpEnumerator->Release();
        m_lpEnumerator = nullptr;
    }
    LPDATAOBJECT lpDataObject = m_lpDataObject;
    m_lpDataObject = nullptr;
    return lpDataObject;
}

void COleDataObject::Release()
{
    // Detach clears the members before the reference is dropped, so a repeated call finds nothing
    // to release.
    LPDATAOBJECT lpDataObject = Detach();
    if (lpDataObject != nullptr && m_bAutoRelease)
    {
        lpDataObject->Release();
    }
}

BOOL COleDataObject::AttachClipboard()
{
    LPDATAOBJECT lpDataObject = nullptr;
    // On failure the object attached before stays attached.
    if (FAILED(::OleGetClipboard(&lpDataObject)))
    {
        return FALSE;
    }
    Attach(lpDataObject, TRUE);
    return TRUE;
}

void COleDataObject::BeginEnumFormats()
{
    // Starting again drops the old enumerator, so the listing begins from the first format.
    if (m_lpEnumerator != nullptr)
    {
        m_lpEnumerator->Release();
        m_lpEnumerator = nullptr;
    }
    if (m_lpDataObject != nullptr && FAILED(m_lpDataObject->EnumFormatEtc(DATADIR_GET, &m_lpEnumerator)))
    {
        m_lpEnumerator = nullptr;
    }
}

BOOL COleDataObject::GetNextFormat(LPFORMATETC lpFormatEtc)
{
    if (m_lpEnumerator == nullptr)
    {
        return FALSE;
    }
    ULONG nFetched = 0;
    if (m_lpEnumerator->Next(1, lpFormatEtc, &nFetched) != S_OK || nFetched != 1)
    {
        return FALSE;
    }
    // The enumerator allocates the target device for the receiver to free. It is freed here, so
    // callers get a format that needs no cleanup.
    if (lpFormatEtc->ptd != nullptr)
    {
        ::CoTaskMemFree(lpFormatEtc->ptd);
        lpFormatEtc->ptd = nullptr;
    }
    return TRUE;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (m_lpDataObject == nullptr)
    {
        return FALSE;
    }
    FORMATETC formatEtc = AfxMakeFormatEtc(cfFormat, lpFormatEtc, kAnyMedium);
    return m_lpDataObject->QueryGetData(&formatEtc) == S_OK;
}

BOOL COleDataObject::GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc)
{
    if (m_lpDataObject == nullptr)
    {
        return FALSE;
    }
    FORMATETC formatEtc = AfxMakeFormatEtc(cfFormat, lpFormatEtc, kAnyMedium);
    std::memset(lpStgMedium, 0, sizeof(STGMEDIUM));
    return SUCCEEDED(m_lpDataObject->GetData(&formatEtc, lpStgMedium));
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    FORMATETC formatEtc = AfxMakeFormatEtc(cfFormat, lpFormatEtc, TYMED_HGLOBAL | TYMED_ISTREAM);
    // Narrows a caller's own description to the media handled below. For example, TYMED_HGLOBAL |
    // TYMED_GDI is 17, and 17 & 5 leaves 1, TYMED_HGLOBAL.
    formatEtc.tymed &= TYMED_HGLOBAL | TYMED_ISTREAM;
    STGMEDIUM medium = {};
    if (!GetData(cfFormat, &medium, &formatEtc))
    {
        return nullptr;
    }
    HGLOBAL hGlobal = nullptr;
    // With no pUnkForRelease the receiver owns the block, so it is passed on as it is and
    // ReleaseStgMedium must not run on it.
    if (medium.tymed == TYMED_HGLOBAL && medium.pUnkForRelease == nullptr)
    {
        return medium.hGlobal; // already the caller's
    }
    if (medium.tymed == TYMED_HGLOBAL)
    {
        // The provider still owns this block and ReleaseStgMedium lets it go, so the caller needs
        // a duplicate made before that.
        hGlobal = static_cast<HGLOBAL>(::OleDuplicateData(medium.hGlobal, cfFormat, GMEM_MOVEABLE));
    }
    else if (medium.tymed == TYMED_ISTREAM && medium.pstm != nullptr)
    {
        hGlobal = ReadStreamToGlobal(medium.pstm);
    }
    ::ReleaseStgMedium(&medium);
    return hGlobal;
}

CFile* COleDataObject::GetFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    FORMATETC formatEtc = AfxMakeFormatEtc(cfFormat, lpFormatEtc, TYMED_HGLOBAL | TYMED_ISTREAM);
    formatEtc.tymed &= TYMED_HGLOBAL | TYMED_ISTREAM;
    STGMEDIUM medium = {};
    if (!GetData(cfFormat, &medium, &formatEtc))
    {
        return nullptr;
    }
    CFile* pFile = nullptr;
    if (medium.tymed == TYMED_ISTREAM && medium.pstm != nullptr)
    {
        // ReleaseStgMedium drops the medium's reference; this added one keeps the stream alive for
        // the file.
        medium.pstm->AddRef();
        pFile = new COleStreamFile(medium.pstm);
        ::ReleaseStgMedium(&medium);
        return pFile;
    }
    if (medium.tymed == TYMED_HGLOBAL)
    {
        // Same ownership rule as in GetGlobalData: a block without pUnkForRelease is taken over,
        // any other is duplicated before the medium is released.
        HGLOBAL hGlobal = medium.pUnkForRelease == nullptr
                              ? medium.hGlobal
                              : static_cast<HGLOBAL>(::OleDuplicateData(medium.hGlobal, cfFormat, GMEM_MOVEABLE));
        if (medium.pUnkForRelease != nullptr)
        {
            ::ReleaseStgMedium(&medium);
        }
        if (hGlobal == nullptr)
        {
            return nullptr;
        }
        CSharedFile* pShared = new CSharedFile();
        pShared->SetHandle(hGlobal, FALSE);
        return pShared;
    }
    ::ReleaseStgMedium(&medium);
    return nullptr;
}

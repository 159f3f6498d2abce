/*
 * Offers data to other programs over COM from a list of entries told apart by format, aspect and
 * index. A data request enters through CDataSourceInterface, passes Guard and reaches GetDataFor,
 * which finds the entry and either copies its cached medium or has OnRenderData produce a delayed
 * one. OnRenderData first asks for a finished global block, then for writes into a file over
 * memory or a stream. The COM object is counted separately and can outlive the source. Cached
 * media belong to the source from the moment they are added until they are replaced or emptied.
 */
#include "COleDataSource.h"

#include "CComInterface.h"
#include "COleDataObject.h"
#include "COleStreamFile.h"
#include "CSharedFile.h"

#include <shlobj.h>

#include <cstring>

IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)

// The COM face of a data source. It holds a plain pointer to its source; the
// source's destructor cuts that link, after which every call fails.
class CDataSourceInterface : public CComInterface<IDataObject>, public IDropSource
{
public:
    explicit CDataSourceInterface(COleDataSource* pSource) : m_pSource(pSource) {}

    void Disconnect() { m_pSource = nullptr; }

    // IUnknown of both interfaces
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        // Both base interfaces declare the IUnknown methods. Forwarding them to one implementation
        // gives both a single reference count, whichever pointer a client holds.
        return CComInterface<IDataObject>::QueryInterface(riid, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return CComInterface<IDataObject>::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return CComInterface<IDataObject>::Release(); }

    // IDataObject
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* pFormatEtc, STGMEDIUM* pMedium) override
    {
        return Guard([&] { return m_pSource->GetDataFor(pFormatEtc, pMedium, false); });
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* pFormatEtc, STGMEDIUM* pMedium) override
    {
        return Guard([&] { return m_pSource->GetDataFor(pFormatEtc, pMedium, true); });
    }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* pFormatEtc) override
    {
        // Only looks for a matching entry; a delayed format is reported as available without being
        // rendered.
        return Guard([&] { return m_pSource->Lookup(pFormatEtc) != nullptr ? S_OK : DV_E_FORMATETC; });
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pFormatEtcOut) override
    {
        if (pFormatEtcOut != nullptr)
        {
            pFormatEtcOut->ptd = nullptr;
        }
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* pFormatEtc, STGMEDIUM* pMedium, BOOL fRelease) override
    {
        return Guard([&] { return m_pSource->OnSetData(pFormatEtc, pMedium, fRelease) ? S_OK : E_NOTIMPL; });
    }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppEnum) override
    {
        if (dwDirection != DATADIR_GET)
        {
            return E_NOTIMPL;
        }
        return Guard([&] { return m_pSource->EnumFormats(ppEnum); });
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    // IDropSource
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) override
    {
        if (fEscapePressed)
        {
            return DRAGDROP_S_CANCEL;
        }
        // The drop comes once both buttons are up. With Ctrl and the left button held, 9 & 3 is 1
        // and the drag goes on; with only Ctrl left, 8 & 3 is 0 and the data is dropped.
        return (grfKeyState & (MK_LBUTTON | MK_RBUTTON)) == 0 ? DRAGDROP_S_DROP : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    // Runs f only while the source is connected. Exceptions from the source or its overrides
    // become E_UNEXPECTED, because a C++ exception must not cross a COM call.
    template <class F> HRESULT Guard(F f)
    {
        if (m_pSource == nullptr)
        {
            return E_UNEXPECTED;
        }
        try
        {
            return f();
        }
        catch (...)
        {
            return E_UNEXPECTED;
        }
    }

    // The two interfaces are separate base subobjects at different addresses, so the cast must
    // come before the conversion to void*; otherwise a client would call through the wrong table.
    void* FindInterface(REFIID riid) override
    {
        if (IsEqualIID(riid, IID_IDataObject))
        {
            return static_cast<IDataObject*>(this);
        }
        return IsEqualIID(riid, IID_IDropSource) ? static_cast<IDropSource*>(this) : nullptr;
    }

    COleDataSource* m_pSource;
};

namespace
{
// A copy of a cached medium for a caller who will release it.
HRESULT CopyMedium(CLIPFORMAT cfFormat, const STGMEDIUM& source, LPSTGMEDIUM pCopy)
{
    std::memset(pCopy, 0, sizeof(STGMEDIUM));
    pCopy->tymed = source.tymed;
    switch (source.tymed)
    {
    case TYMED_HGLOBAL:
        // The receiver frees what it gets, so it needs a block of its own while the cached one
        // stays for later requests.
        pCopy->hGlobal = static_cast<HGLOBAL>(::OleDuplicateData(source.hGlobal, cfFormat, GMEM_MOVEABLE));
        return pCopy->hGlobal != nullptr ? S_OK : E_OUTOFMEMORY;
    case TYMED_ISTREAM:
    case TYMED_ISTORAGE:
        pCopy->pstm = source.pstm; // the union's interface pointer, shared
        // The receiver's ReleaseStgMedium drops this reference and leaves the cache's own in
        // place.
        pCopy->pstm->AddRef();
        return S_OK;
    case TYMED_GDI:
    case TYMED_MFPICT:
    case TYMED_ENHMF:
        // The union's hGlobal stands for whichever handle the medium holds; OleDuplicateData
        // chooses how to copy it from cfFormat.
        pCopy->hGlobal = static_cast<HGLOBAL>(::OleDuplicateData(source.hGlobal, cfFormat, 0));
        return pCopy->hGlobal != nullptr ? S_OK : E_OUTOFMEMORY;
    default:
        // With TYMED_NULL, a ReleaseStgMedium on the failed result has nothing to free.
        pCopy->tymed = TYMED_NULL;
        return DV_E_TYMED;
    }
}

// Writes a cached block into the caller's block or stream (GetDataHere).
HRESULT CopyGlobalInto(HGLOBAL hSource, LPSTGMEDIUM pTarget)
{
    SIZE_T nSize = ::GlobalSize(hSource);
    const void* pSource = ::GlobalLock(hSource);
    if (pSource == nullptr)
    {
        return E_OUTOFMEMORY;
    }
    // This result stands when the target is neither a block nor a stream, or its handle or pointer
    // is null.
    HRESULT hr = DV_E_TYMED;
    if (pTarget->tymed == TYMED_HGLOBAL && pTarget->hGlobal != nullptr)
    {
        hr = STG_E_MEDIUMFULL;
        // The caller's block cannot be resized here, so it must already be large enough: a source
        // of 100 bytes and a target of 64 give STG_E_MEDIUMFULL and nothing is copied.
        if (::GlobalSize(pTarget->hGlobal) >= nSize)
        {
            void* pDest = ::GlobalLock(pTarget->hGlobal);
            if (pDest != nullptr)
            {
                std::memcpy(pDest, pSource, nSize);
                ::GlobalUnlock(pTarget->hGlobal);
                hr = S_OK;
            }
        }
    }
    else if (pTarget->tymed == TYMED_ISTREAM && pTarget->pstm != nullptr)
    {
        ULONG nWritten = 0;
        hr = pTarget->pstm->Write(pSource, static_cast<ULONG>(nSize), &nWritten);
    }
    ::GlobalUnlock(hSource);
    return hr;
}
} // namespace

COleDataSource::COleDataSource() : m_pInterface(new CDataSourceInterface(this))
{
}

COleDataSource::~COleDataSource()
{
    // Order matters. The cached media go first, then the link is cut, and only then is the
    // reference dropped, since that may delete the COM object. If a client still holds it, it no
    // longer points to this source.
    Empty();
    m_pInterface->Disconnect();
    m_pInterface->Release();
}

// Takes over the medium by copying the structure, so the caller must not release it afterwards. A
// matching entry is replaced in place, which keeps its position in the enumeration.
void COleDataSource::AddEntry(const FORMATETC& formatEtc, const STGMEDIUM& medium, bool bDelayed)
{
    for (Entry& entry : m_entries)
    {
        // The medium type is not part of the key: caching CF_TEXT as a global block and then as a
        // stream, with the same aspect and index, leaves only the stream.
        if (entry.formatEtc.cfFormat == formatEtc.cfFormat && entry.formatEtc.dwAspect == formatEtc.dwAspect &&
            entry.formatEtc.lindex == formatEtc.lindex)
        {
            // A delayed entry has no medium to release.
            if (!entry.bDelayed)
            {
                ::ReleaseStgMedium(&entry.medium);
            }
            entry = Entry{formatEtc, medium, bDelayed};
            return;
        }
    }
    m_entries.push_back(Entry{formatEtc, medium, bDelayed});
}

void COleDataSource::CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc)
{
    FORMATETC formatEtc = AfxMakeFormatEtc(cfFormat, lpFormatEtc, lpStgMedium->tymed);
    // The entry can outlive the caller's description, so it must not keep a pointer to the
    // caller's target device.
    formatEtc.ptd = nullptr;
    AddEntry(formatEtc, *lpStgMedium, false);
}

void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc)
{
    STGMEDIUM medium = {};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = hGlobal;
    FORMATETC formatEtc = AfxMakeFormatEtc(cfFormat, lpFormatEtc, TYMED_HGLOBAL);
    // Replaces any medium types in the caller's description, so that the entry promises exactly
    // the block it holds.
    formatEtc.tymed = TYMED_HGLOBAL;
    CacheData(cfFormat, &medium, &formatEtc);
}

void COleDataSource::DelayRenderData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    STGMEDIUM none = {};
    FORMATETC formatEtc = AfxMakeFormatEtc(cfFormat, lpFormatEtc, TYMED_HGLOBAL);
    formatEtc.ptd = nullptr;
    AddEntry(formatEtc, none, true);
}

void COleDataSource::DelayRenderFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    // Passing a complete description on keeps the stream type; with a null one DelayRenderData
    // would offer global memory only.
    FORMATETC formatEtc = AfxMakeFormatEtc(cfFormat, lpFormatEtc, TYMED_HGLOBAL | TYMED_ISTREAM);
    DelayRenderData(cfFormat, &formatEtc);
}

void COleDataSource::Empty()
{
    for (Entry& entry : m_entries)
    {
        if (!entry.bDelayed)
        {
            ::ReleaseStgMedium(&entry.medium);
        }
    }
    m_entries.clear();
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects)
{
    DWORD dwEffect = DROPEFFECT_NONE;
    // The leading :: selects the OLE function; without it the name would mean this method. Each
    // cast picks the matching interface of the same COM object.
    HRESULT hr = ::DoDragDrop(static_cast<IDataObject*>(m_pInterface), static_cast<IDropSource*>(m_pInterface),
                              dwEffects, &dwEffect);
    // The effect counts only after a completed drop; a cancelled drag or an error reports none.
    return hr == DRAGDROP_S_DROP ? dwEffect : DROPEFFECT_NONE;
}

LPDATAOBJECT COleDataSource::GetDataObject()
{
    m_pInterface->AddRef();
    return static_cast<IDataObject*>(m_pInterface);
}

// An entry answers a request of its format and aspect for one of its medium
// types; an entry for index -1 answers every index.
const COleDataSource::Entry* COleDataSource::Lookup(const FORMATETC* pRequest) const
{
    if (pRequest == nullptr)
    {
        return nullptr;
    }
    // The first match wins. An entry offering 5 (global block or stream) answers a request for 4,
    // since 5 & 4 is not 0, but not one for 16. An entry for index 3 does not answer a request for
    // -1. The returned pointer goes into m_entries, so it is valid only until the list changes.
    for (const Entry& entry : m_entries)
    {
        if (entry.formatEtc.cfFormat == pRequest->cfFormat && entry.formatEtc.dwAspect == pRequest->dwAspect &&
            (entry.formatEtc.lindex == -1 || entry.formatEtc.lindex == pRequest->lindex) &&
            (entry.formatEtc.tymed & pRequest->tymed) != 0)
        {
            return &entry;
        }
    }
    return nullptr;
}

// With bHere the data goes into the medium the caller supplies; otherwise pMedium is pure output.
// A cached entry can serve bHere only from a global block.
HRESULT COleDataSource::GetDataFor(const FORMATETC* pRequest, LPSTGMEDIUM pMedium, bool bHere)
{
    if (pMedium == nullptr)
    {
        return E_POINTER;
    }
    const Entry* pEntry = Lookup(pRequest);
    if (pEntry == nullptr)
    {
        return DV_E_FORMATETC;
    }
    if (!pEntry->bDelayed)
    {
        if (bHere)
        {
            return pEntry->medium.tymed == TYMED_HGLOBAL ? CopyGlobalInto(pEntry->medium.hGlobal, pMedium)
                                                          : DV_E_TYMED;
        }
        return CopyMedium(pRequest->cfFormat, pEntry->medium, pMedium);
    }
    FORMATETC formatEtc = *pRequest;
    // The renderer sees only types both sides accept: a request for 5 against an entry offering 1
    // gives 1. Lookup has already made sure that the result is not 0. The entry is not used after
    // this, so an override may change the list while rendering.
    formatEtc.tymed = pRequest->tymed & pEntry->formatEtc.tymed;
    if (!bHere)
    {
        // A cleared medium tells OnRenderData that there is no caller's block or stream to fill.
        std::memset(pMedium, 0, sizeof(STGMEDIUM));
    }
    return OnRenderData(&formatEtc, pMedium) ? S_OK : DV_E_FORMATETC;
}

HRESULT COleDataSource::EnumFormats(IEnumFORMATETC** ppEnum) const
{
    // Delayed and cached formats are listed alike, in the order they were first added.
    std::vector<FORMATETC> formats;
    for (const Entry& entry : m_entries)
    {
        formats.push_back(entry.formatEtc);
    }
    return ::SHCreateStdEnumFmtEtc(static_cast<UINT>(formats.size()), formats.data(), ppEnum);
}

// The handle passed in is the caller's block or null. Leaving it null counts as not rendered, even
// with a TRUE result, and OnRenderFileData is tried next.
BOOL COleDataSource::OnRenderGlobalData(LPFORMATETC, HGLOBAL*)
{
    return FALSE;
}

BOOL COleDataSource::OnRenderFileData(LPFORMATETC, CFile*)
{
    return FALSE;
}

BOOL COleDataSource::OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium)
{
    // A request that accepts global memory is settled in this branch; the stream branch serves
    // requests without TYMED_HGLOBAL.
    if ((lpFormatEtc->tymed & TYMED_HGLOBAL) != 0)
    {
        HGLOBAL hCallers = lpStgMedium->tymed == TYMED_HGLOBAL ? lpStgMedium->hGlobal : nullptr;
        HGLOBAL hGlobal = hCallers;
        if (OnRenderGlobalData(lpFormatEtc, &hGlobal) && hGlobal != nullptr)
        {
            lpStgMedium->tymed = TYMED_HGLOBAL;
            lpStgMedium->hGlobal = hGlobal;
            lpStgMedium->pUnkForRelease = nullptr;
            return TRUE;
        }
        // Grows a byte at a time so the block handed over is the data's size.
        CSharedFile file(GMEM_MOVEABLE, 1);
        if (hCallers != nullptr)
        {
            file.SetHandle(hCallers, TRUE);
            // Drops the old content length, so the renderer writes from an empty file.
            file.SetLength(0);
        }
        BOOL bRendered = FALSE;
        try
        {
            bRendered = OnRenderFileData(lpFormatEtc, &file);
        }
        catch (...)
        {
            bRendered = FALSE; // the caller's block must survive the failure
        }
        // Detach comes before every exit below, so the block leaves the file before the file is
        // destroyed. Its result is used instead of hCallers, in case the block was replaced while
        // the file grew.
        HGLOBAL hResult = file.Detach();
        if (bRendered && hResult != nullptr)
        {
            lpStgMedium->tymed = TYMED_HGLOBAL;
            lpStgMedium->hGlobal = hResult;
            lpStgMedium->pUnkForRelease = nullptr;
            return TRUE;
        }
        if (hCallers != nullptr)
        {
            lpStgMedium->hGlobal = hResult; // still the caller's block
        }
        else if (hResult != nullptr)
        {
            ::GlobalFree(hResult);
        }
        return FALSE;
    }
    if ((lpFormatEtc->tymed & TYMED_ISTREAM) != 0)
    {
        COleStreamFile file;
        bool bCallers = lpStgMedium->tymed == TYMED_ISTREAM && lpStgMedium->pstm != nullptr;
        if (bCallers)
        {
            // The file works on a reference of its own, so the one in the caller's medium stays
            // untouched.
            lpStgMedium->pstm->AddRef();
            file.Attach(lpStgMedium->pstm);
        }
        else if (!file.CreateMemoryStream())
        {
            return FALSE;
        }
        if (!OnRenderFileData(lpFormatEtc, &file))
        {
            return FALSE;
        }
        LPSTREAM lpStream = file.Detach();
        if (bCallers)
        {
            lpStream->Release(); // the caller's medium keeps its own reference
            return TRUE;
        }
        LARGE_INTEGER zero = {};
        // Writing left the position at the end; the receiver expects to read from the start. A
        // stream supplied by the caller has returned above and is not rewound.
        lpStream->Seek(zero, STREAM_SEEK_SET, nullptr);
        lpStgMedium->tymed = TYMED_ISTREAM;
        lpStgMedium->pstm = lpStream;
        lpStgMedium->pUnkForRelease = nullptr;
        return TRUE;
    }
    return FALSE;
}

// FALSE reaches the client as E_NOTIMPL. By the COM rule for SetData, an override that returns
// TRUE when the last argument is nonzero takes over the medium and must release it.
BOOL COleDataSource::OnSetData(LPFORMATETC, LPSTGMEDIUM, BOOL)
{
    return FALSE;
}

#pragma once

#include "CCmdTarget.h"

#include <ole2.h>

#include <vector>

class CFile;
class CDataSourceInterface;

typedef DWORD DROPEFFECT;

// The giving side of a data transfer. Formats are either cached (the source
// owns the medium until Empty) or delayed (rendered on request through the
// OnRender* virtuals). Other programs see the source through an IDataObject
// and, during DoDragDrop, an IDropSource. Those interfaces never delete the
// source: it belongs to whoever made it (often a window, as a member); when
// it is destroyed while someone still holds an interface, that interface
// answers with errors from then on.
class COleDataSource : public CCmdTarget
{
    DECLARE_DYNAMIC(COleDataSource)

public:
    COleDataSource();
    ~COleDataSource() override;

    // lpFormatEtc null: content aspect, index -1 (which then serves every
    // index asked for), the medium's own type.
    void CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = nullptr);
    void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc = nullptr);
    // Delayed formats; by default global memory (file data: also a stream).
    void DelayRenderData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    void DelayRenderFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    // Frees every cached medium and forgets every format.
    void Empty();

    // Runs the system's drag loop; the effect the target chose, or
    // DROPEFFECT_NONE when the drag was cancelled or refused.
    DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);

    // The source's IDataObject with a reference for the caller.
    LPDATAOBJECT GetDataObject();

    // Delayed rendering. OnRenderData fills lpStgMedium for one request (a
    // medium that already holds a block or stream is to be written into);
    // the default tries OnRenderGlobalData, then OnRenderFileData into a
    // memory file whose block is exactly the written size, or into a stream.
    virtual BOOL OnRenderGlobalData(LPFORMATETC lpFormatEtc, HGLOBAL* phGlobal);
    virtual BOOL OnRenderFileData(LPFORMATETC lpFormatEtc, CFile* pFile);
    virtual BOOL OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium);
    // A target's SetData; the default refuses it.
    virtual BOOL OnSetData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium, BOOL bRelease);

    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

private:
    friend class CDataSourceInterface;

    struct Entry
    {
        FORMATETC formatEtc;
        STGMEDIUM medium; // TYMED_NULL for delayed formats
        bool bDelayed;
    };

    void AddEntry(const FORMATETC& formatEtc, const STGMEDIUM& medium, bool bDelayed);
    const Entry* Lookup(const FORMATETC* pRequest) const;
    HRESULT GetDataFor(const FORMATETC* pRequest, LPSTGMEDIUM pMedium, bool bHere);
    HRESULT EnumFormats(IEnumFORMATETC** ppEnum) const;

    std::vector<Entry> m_entries;
    CDataSourceInterface* m_pInterface;
};

#pragma once

#include <ole2.h>

class CFile;

// The caller's description with cfFormat, else content aspect, index -1 and
// the given medium types.
FORMATETC AfxMakeFormatEtc(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc, DWORD tymed);

// The receiving side of a data transfer: a view of someone's IDataObject
// (a drop's data or the clipboard).
class COleDataObject
{
public:
    COleDataObject();
    ~COleDataObject();

    // With bAutoRelease the object releases lpDataObject when it lets it go.
    void Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease = TRUE);
    LPDATAOBJECT Detach();
    void Release();
    BOOL AttachClipboard();

    void BeginEnumFormats();
    BOOL GetNextFormat(LPFORMATETC lpFormatEtc);

    // lpFormatEtc null: content aspect, any index, any medium.
    BOOL IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    // The medium is the caller's: ReleaseStgMedium when done.
    BOOL GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = nullptr);
    // A block of the caller's own (GlobalFree), or null.
    HGLOBAL GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    // A file of the caller's own (delete), or null.
    CFile* GetFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);

    LPDATAOBJECT m_lpDataObject;

    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;

private:
    LPENUMFORMATETC m_lpEnumerator;
    BOOL m_bAutoRelease;
};

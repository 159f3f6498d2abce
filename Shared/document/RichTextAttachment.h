#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

class CAlarmInfo;
class CArchive;
class CBufferedPaintDC;
class CChunkedBuffer;
class CDC;
class CDibImage;
class CSkin;
struct DibBlendParams;

enum AttachmentType
{
    AttachmentTypeImage = 0,
    AttachmentTypeFile = 1,
    AttachmentTypeCheckBox = 2,
    AttachmentTypeAlarm = 3
};

// The character that stands for an inline object in a paragraph's text.
const wchar_t ObjectCharacter = 0x0014;

// Options of CRichTextAttachment::Draw. Every pointer is optional.
struct AttachmentDrawParams
{
    CSkin* pSkin = nullptr;                  // null: the process's skin
    CBufferedPaintDC* pBufferedDC = nullptr; // enables the halo caption and the selection frame
    const DibBlendParams* pBlend = nullptr;
    bool bNoScaledPreview = false; // printing draws from the full picture
    CString* pCaption = nullptr;   // receives the caption drawn
};

// An inline object of a paragraph: picture, attached file, check box or
// alarm. Pictures and file contents are held through the process-wide
// registries; the object owns one reference on each entry it names, so
// copies share the bytes. Sizes are pixels at 96 dpi and zoom 1.
class CRichTextAttachment
{
public:
    static const int kReservedBytes = 160;
    static const int kDefaultSize = 100;
    // File attachments of this size or more are never decoded as pictures.
    static const ULONGLONG kMaxPreviewFileSize = 7000000;

    explicit CRichTextAttachment(int nType = AttachmentTypeImage);
    CRichTextAttachment(const CRichTextAttachment& src);
    CRichTextAttachment& operator=(const CRichTextAttachment& src);
    virtual ~CRichTextAttachment();

    bool IsEqual(const CRichTextAttachment& other) const;

    int GetType() const { return m_nType; }
    // 0-based index of the object's ObjectCharacter in the paragraph text.
    int GetPosition() const { return m_nPosition; }
    void SetPosition(int nPosition) { m_nPosition = nPosition; }
    // Check boxes: 0 unchecked, 1 checked.
    int GetCheckState() const { return m_nValue; }
    void SetCheckState(int nState) { m_nValue = nState; }
    // The object's own alarm (type 3), null otherwise.
    CAlarmInfo* GetAlarm() const { return m_pAlarm; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

    // Ownership of the image passes to the image registry (also on failure).
    void SetImage(CDibImage* pImage, int nScale);
    // Tries the file data as a picture first; null without a picture.
    CDibImage* GetImage();
    // Ownership of the buffer passes to the shared-buffer registry.
    void SetFileData(CChunkedBuffer* pData, LPCWSTR pszPath);
    const CString& GetFileName() const { return m_strFileName; }
    // Renames a file object; its data stays.
    void SetFileName(const CString& strName) { m_strFileName = strName; }
    LONGLONG GetFileSize() const;
    CChunkedBuffer* GetFileData() const;

    bool EnsureImage();
    void UpdateScaledPreview(int nWidth, int nHeight);
    void ConvertImageToPngFile();

    // Zoom 0 counts as 1; dpi 0 means none.
    SIZE* GetDisplaySize(SIZE& size, CSkin* pSkin, int nMaxWidth, int nMaxHeight, int nDpiX, int nDpiY, double dZoom);
    SIZE* SetDisplaySize(SIZE& size, int nWidth, int nHeight);
    SIZE* ResetDisplaySize(SIZE& size);

    // The rectangle is inclusive of its right and bottom edges' last pixel.
    void Draw(CDC* pDC, const RECT& rect, bool bSelected, const AttachmentDrawParams& params);

    LONGLONG GetMemorySize() const;
    // 0 ok, 1 version above 100, 2 too short, unknown type or an exception.
    int Serialize(CArchive& ar, WORD nVersion);

    // Registry keys and handles, for tests and the clipboard (0: none).
    ULONGLONG GetImageKey() const { return m_nImageKey; }
    ULONGLONG GetFileHandle() const { return m_nFileHandle; }
    bool IsPreviewPending() const { return m_bPreviewPending; }

private:
    void ReleaseImage();
    void ReleasePreview();
    void ReleaseFileData();
    void CopyFrom(const CRichTextAttachment& src);
    CDibImage* GetRegisteredImage() const;
    CDibImage* GetRegisteredPreview() const;
    bool HasValidImage() const;
    bool DecodeFileData();
    void RegisterDecodedImage(CDibImage* pImage);
    SIZE GetNaturalSize(CSkin* pSkin) const;
    void DrawPicture(CDC* pDC, const RECT& rect, CDibImage* pImage, const AttachmentDrawParams& params);
    void DrawFileIcon(CDC* pDC, const RECT& rect, CSkin* pSkin, const AttachmentDrawParams& params);
    void DrawGlyph(CDC* pDC, const RECT& rect, CSkin* pSkin, const AttachmentDrawParams& params);
    void DrawCaption(CDC* pDC, const RECT& rect, const CString& strCaption, CSkin* pSkin,
                     const AttachmentDrawParams& params);
    void DrawSelectionFrame(const RECT& rect, CSkin* pSkin, const AttachmentDrawParams& params);
    int Load(CArchive& ar);
    int LoadFileData(CArchive& ar);
    int Store(CArchive& ar);
    void StoreImage(CArchive& ar);
    int StoreFileData(CArchive& ar);

    int m_nType;
    ULONGLONG m_nImageKey;
    ULONGLONG m_nPreviewKey;
    ULONGLONG m_nFileHandle;
    CString m_strFileName;
    bool m_bPreviewPending;
    int m_nValue;
    CAlarmInfo* m_pAlarm;
    int m_nWidth;
    int m_nHeight;
    int m_nPosition;
};

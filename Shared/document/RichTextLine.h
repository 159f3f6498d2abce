#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

#include <windows.h>

class CAlarmInfoArray;
class CArchive;
class CIntArray;
class CRichTextAttachment;
class CRichTextFormattingBlock;

enum LineAlignment
{
    LineAlignLeft = 0,
    LineAlignCenter = 1,
    LineAlignRight = 2
};

enum TextRunFlags
{
    TextRunBaseFormat = 1,
    TextRunColor = 2,
    TextRunFont = 4,
    TextRunObject = 8,
    TextRunLink = 16
};

// An inclusive range of 0-based character indexes of a paragraph.
struct TextRun
{
    int first;
    int last;
    BYTE flags;
};

// Check-box state meaning "no check box" in list prefixes.
const int NoCheckState = 100;
// The largest number a numbering prefix holds (eight digits).
const unsigned MaxListNumber = 99999999;

const int LinkTrailerMarkerLength = 24;
extern const wchar_t LinkTrailerMarker[LinkTrailerMarkerLength];

// The new values given to CRichTextLine::SetRangeAttributes; a null member
// leaves that attribute alone. With bSetLink the link pair (automatic-link
// flag and explicit target, each optional) replaces the links of the range.
struct RangeAttributes
{
    const COLORREF* pTextColor = nullptr;
    const COLORREF* pBackColor = nullptr;
    const COLORREF* pHighlightColor = nullptr;
    const LOGFONTW* pFont = nullptr;
    bool bSetLink = false;
    const BYTE* pAutoLinkFlag = nullptr;
    const CString* pLinkTarget = nullptr;
};

// LineAlignRight under a right-to-left language, else LineAlignLeft.
int GetDefaultAlignment();
// The 36 built-in bullet characters, NUL-terminated.
const wchar_t* GetBulletCharacters();
bool IsBulletChar(wchar_t ch);
// Next larger or smaller font height (heights compared by magnitude).
int StepFontHeight(int nHeight, bool bGrow);
// The magnitudes a document's font height may take.
const int MinFontHeight = 1;
const int MaxFontHeight = 300;
// A height read from a file, its magnitude brought into the document's
// range; negative (character height) as the readers store it.
int ClampImportedFontHeight(int nHeight);

// One paragraph of a note body: text, alignment, inline objects (each on an
// ObjectCharacter of the text, sorted by position) and formatting blocks
// (sparse attribute changes sorted by start, kept in normal form). All
// character indexes are 0-based UTF-16 units; ranges are inclusive. The
// paragraph owns its objects and blocks.
class CRichTextLine
{
public:
    CRichTextLine();
    CRichTextLine(const CRichTextLine& src);
    CRichTextLine& operator=(const CRichTextLine& src);
    virtual ~CRichTextLine();
    // Exchanges everything (text, alignment, objects, blocks, runs); never
    // throws, so a copy made aside can replace a paragraph safely.
    void Swap(CRichTextLine& other) noexcept;

    bool IsEqual(const CRichTextLine& other) const;
    // Same text, alignment, objects and formatting blocks.
    bool operator==(const CRichTextLine& other) const { return IsEqual(other); }
    bool operator!=(const CRichTextLine& other) const { return !IsEqual(other); }
    LONGLONG GetMemorySize() const;
    // 0 ok, 1 version above 100, 2 too short, unknown object or an exception.
    int Serialize(CArchive& ar, WORD nVersion);
    void CopyWithoutObjects(CRichTextLine& dest) const;
    // This line's only formatting block becomes the font and colours in
    // effect at position 0 of other.
    void TakeFormatOf(const CRichTextLine& other);

    // Text editing.
    const CString& GetText() const { return m_strText; }
    int GetLength() const { return m_strText.GetLength(); }
    void SetText(const CString& strText, bool bClearAll = true, bool bDetectDates = false, bool* pDateAdded = nullptr,
                 bool bConvertCheckBoxText = false);
    void SetPlainText(LPCWSTR pch, int nCount);
    void InsertText(int nPos, const CString& strText);
    void DeleteText(int nPos, int nCount);
    void Join(const CRichTextLine& first, const CRichTextLine& second);
    void SplitAt(int nPos, CRichTextLine& tail);
    int GetAlignment() const { return m_nAlignment; }
    int SetAlignment(int nAlignment);

    // Attributes of character ranges [nFrom, nTo].
    void SetRangeAttributes(int nFrom, int nTo, const RangeAttributes& attrs);
    void SetTextColor(int nFrom, int nTo, COLORREF cr);
    void SetBackColor(int nFrom, int nTo, COLORREF cr);
    void SetHighlightColor(int nFrom, int nTo, COLORREF cr);
    void SetFont(int nFrom, int nTo, const LOGFONTW* pFont);
    void SetLink(int nFrom, int nTo, const CString* pTarget);
    void SetAutoLink(int nFrom, int nTo);
    void SetFontSize(int nFrom, int nTo, int nSize);
    void SetFontFace(int nFrom, int nTo, LPCWSTR pszFace);
    void GrowFont(int nFrom, int nTo);
    void ShrinkFont(int nFrom, int nTo);
    // Attributes in effect at the index; every out pointer is optional.
    void GetFormatAt(int nIndex, COLORREF* pTextColor, COLORREF* pBackColor, COLORREF* pHighlightColor,
                     const LOGFONTW** ppFont, BYTE* pLinkFlag, CString* pLink) const;
    const LOGFONTW* GetFontAt(int nIndex) const;
    bool ClearHighlight();
    bool HighlightText();

    // Objects. The paragraph keeps ownership of what it returns.
    void InsertAttachment(int nPos, const CRichTextAttachment& object);
    CRichTextAttachment* GetAttachmentAt(int nIndex) const;
    int GetAttachmentCount() const { return static_cast<int>(m_objects.GetSize()); }
    // Takes ownership of an object whose position already holds an
    // ObjectCharacter of the text; call SortObjectsAndBlocks and Optimize
    // after direct object changes.
    void AdoptAttachment(CRichTextAttachment* pObject);
    // By array index (sorted by position); null for a bad index.
    CRichTextAttachment* GetAttachment(int nArrayIndex) const;
    int FindObjectInRange(int nFrom, int nTo) const;
    bool HasAttachmentOfType(int nType, int nFrom = 0, int nTo = -1, int* pCount = nullptr) const;
    void CollectAlarmNumbers(CIntArray& numbers) const;
    void CollectAlarms(CAlarmInfoArray& alarms) const;
    bool AssignAlarmNumbers(CIntArray& numbers);
    int FindAlarmPosition(int nAlarmNumber) const;

    // Formatting blocks, sorted by start. The paragraph keeps ownership.
    int GetBlockCount() const { return static_cast<int>(m_blocks.GetSize()); }
    CRichTextFormattingBlock* GetBlock(int nIndex) const;
    // Takes ownership; call Optimize after direct block changes.
    void AddBlock(CRichTextFormattingBlock* pBlock);
    void RemoveAllBlocks();
    // Sorts the blocks, brings them to normal form and empties the runs.
    void Optimize();
    void EnsureFirstBlockHasFont();
    void SortObjectsAndBlocks();

    // Lists and numbering. pPrefix and pCheckState / pNumber are optional.
    bool GetListPrefix(bool bStrict, CString* pPrefix, int* pCheckState) const;
    bool GetNumberingPrefix(CString* pPrefix, unsigned* pNumber) const;
    int ApplyListPrefix(const CRichTextLine* pPrevious, bool bRemove, int nCheckState);
    int ApplyNumberingPrefix(const CRichTextLine* pPrevious, bool bRemove);
    bool IsHorizontalLine() const;

    // Derived runs, built lazily.
    int GetRunCount(bool bFontRuns);
    const TextRun* GetRun(int nIndex, bool bFontRuns);
    void ResetRuns();

    // Link, date and check-box recognition (built with the recognition code).
    void DetectUrls();
    CString GetLinkAt(int nIndex, CString* pVisibleText = nullptr, int* pFirst = nullptr, int* pLast = nullptr) const;
    void RemoveLinkAt(int nIndex);
    void ClearLinks(bool bAutoOnly);
    bool DetectDateReminders();
    bool ConvertCheckBoxText();

private:
    struct SavedFormat;

    void CopyFrom(const CRichTextLine& src);
    void FreeObjects();
    void FreeBlocks();
    void SetDefaultBlock();
    void Shift(int nPos, int nCount);
    void CaptureFormat(int nIndex, SavedFormat& format) const;
    void CaptureRestoreValues(int nIndex, const RangeAttributes& attrs, CRichTextFormattingBlock& restore) const;
    static void ApplyRangeValues(const RangeAttributes& attrs, const CRichTextFormattingBlock& linkPair,
                                 CRichTextFormattingBlock& block, bool bRemove);
    void InsertBlockCopy(int nStart, const SavedFormat& format);
    int FindLinkBlock(int nIndex) const;
    int FindBlockAt(int nIndex) const;
    bool HasExplicitLinkAt(int nIndex) const;
    bool OptimizePass();
    bool RemoveRedundantAttributes();
    bool NormalizeFirstBlock();
    bool EnsureFirstBlockHasFontInternal();
    void ModifyFonts(int nFrom, int nTo, int nMode, int nValue, LPCWSTR pszFace);
    void InsertPrefix(int nAt, const CString& strPrefix, int nCheckState);
    void BuildRuns();
    void BuildFormatRuns();
    void AddFormatRun(int nFirst, int nLast, int nBlock);
    void BuildFontRuns();
    BYTE GetBlockRunFlags(int nBlock) const;
    int Load(CArchive& ar, WORD nVersion);
    int LoadObjects(CArchive& ar, WORD nVersion);
    int LoadBlocks(CArchive& ar, WORD nVersion);
    static bool CheckCount(CArchive& ar, int nCount, ULONGLONG nMinBytes);
    void DropStrayObjects();
    int Store(CArchive& ar, WORD nVersion);
    CString BuildStoredText() const;
    void ConvertLinkTrailer();
    static int FindMarker(const CString& strText);

    CString m_strText;
    int m_nAlignment;
    CArray<CRichTextAttachment*, CRichTextAttachment*> m_objects;
    CArray<CRichTextFormattingBlock*, CRichTextFormattingBlock*> m_blocks;
    CArray<TextRun, const TextRun&> m_formatRuns;
    CArray<TextRun, const TextRun&> m_fontRuns;
};

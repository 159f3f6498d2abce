#pragma once

#include "Shared/framework/CArchive.h"
#include "Shared/framework/CString.h"

#include <windows.h>

#include <memory>
#include <optional>

// No colour set: in blocks, cells and tables; a block's background of this
// value shows the editor background.
constexpr COLORREF DefaultColor = 0xFEFFFF;

// A sparse change record of a paragraph's character format: from its start
// on, every attribute it holds applies until a later block of the paragraph
// sets that attribute again. Each attribute is either absent or present; an
// absent attribute is not the same as a present default value.
class CRichTextFormattingBlock
{
public:
    CRichTextFormattingBlock();
    CRichTextFormattingBlock(const CRichTextFormattingBlock& other);
    virtual ~CRichTextFormattingBlock();
    // Copies the start and every attribute; absent stays absent.
    CRichTextFormattingBlock& operator=(const CRichTextFormattingBlock& other);

    int GetStart() const { return m_nStart; }
    void SetStart(int nStart) { m_nStart = nStart; }

    // Each getter gives null for an absent attribute; each setter copies the
    // value and removes the attribute for null.
    const LOGFONTW* GetFont() const;
    // lfQuality becomes the document font quality.
    void SetFont(const LOGFONTW* pFont);
    void RemoveFont();

    const COLORREF* GetTextColor() const;
    void SetTextColor(const COLORREF* pColor);
    void RemoveTextColor();

    // The back colour; when absent and bOrHighlight, the highlight colour.
    const COLORREF* GetBackColor(bool bOrHighlight) const;
    void SetBackColor(const COLORREF* pColor);
    void RemoveBackColor();

    // Search highlight of find and global search; never stored.
    const COLORREF* GetHighlightColor() const;
    void SetHighlightColor(const COLORREF* pColor);
    void RemoveHighlightColor();

    // Working value of the HTML reader; never stored, ignored by IsEmpty.
    const CString* GetImportTag() const;
    void SetImportTag(const CString* pTag);
    void RemoveImportTag();

    // Explicit link target; an empty target explicitly ends a link.
    const CString* GetLink() const;
    // The automatic-link flag when present; else, with a link, a constant 1
    // for a non-empty target and 0 for an empty one; else null.
    const BYTE* GetLinkFlag() const;
    // A target replaces the link and drops the automatic flag; a flag alone
    // replaces the flag and drops the link; neither removes both.
    void SetLink(const BYTE* pAutoFlag, const CString* pTarget);
    // Removes the automatic flag and, unless bAutoOnly, the link; true when
    // anything was removed.
    bool ClearLink(bool bAutoOnly);
    // Takes the link pair as the other block stores it; the target text is
    // shared, not copied, so a long target spread over many blocks costs
    // its length once.
    void CopyLinkPair(const CRichTextFormattingBlock& other);
    // True when both blocks store the same link text (both absent, or equal
    // unit by unit); shared texts compare in constant time.
    bool HasSameLinkText(const CRichTextFormattingBlock& other) const;

    // No font, colours, automatic flag or link.
    bool IsEmpty() const;
    bool IsEqual(const CRichTextFormattingBlock& other) const;
    LONGLONG GetMemorySize() const;

    // The archive form: start, then font, text colour and back colour, each
    // behind a flag byte. Loading refuses document versions above 100.
    // Returns 0 ok, 1 version refused, 2 data too short or an exception.
    int Serialize(CArchive& ar, WORD nVersion);

private:
    int Load(CArchive& ar, WORD nVersion);
    int Store(CArchive& ar) const;

    int m_nStart;
    std::optional<LOGFONTW> m_font;
    std::optional<COLORREF> m_textColor;
    std::optional<COLORREF> m_backColor;
    std::optional<COLORREF> m_highlightColor;
    std::optional<CString> m_importTag;
    std::optional<BYTE> m_autoLinkFlag;
    std::shared_ptr<const CString> m_link; // null: absent; never changed once shared
};

// Defaults of attributes that no block sets.
// The preferences' "DefaultPrefsFontColor"; DefaultColor without preferences.
COLORREF GetDefaultTextColor();
// Always DefaultColor.
COLORREF GetDefaultBackColor();
// The preferences' default editor font; without it, the system's default
// interface font. Never null.
const LOGFONTW* GetDefaultFont();
// The lfQuality of every font in a document: DEFAULT_QUALITY.
BYTE GetDocumentFontQuality();

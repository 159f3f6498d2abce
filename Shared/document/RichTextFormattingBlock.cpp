/*
 * Records which character attributes change at one position of a paragraph, keeping each as
 * present or absent. Setters copy values in, and getters hand out pointers into the block that are
 * null for an absent attribute. The automatic flag and the link target exclude each other, and the
 * target text is shared between copied blocks instead of duplicated. Only the start, font, text
 * colour and back colour reach the archive; loading clears the rest. The functions at the end
 * supply the values to use where no block sets an attribute.
 */
#include "RichTextFormattingBlock.h"

#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/themes/DefaultGuiFont.h"
#include "Shared/themes/FontCache.h"

#include <cstring>
#include <utility>

// Store writes the font as raw memory and Load reads it back the same way, so its size is part of
// the format: five 4-byte fields, eight single bytes and 32 face name units of 2 bytes make 92.
// Any other size would shift everything stored after it.
static_assert(sizeof(LOGFONTW) == 92, "the archive stores the 92-byte LOGFONTW layout");

namespace
{
const WORD kMaxVersion = 100;
const LONGLONG kBlockMemory = 76;
const LONGLONG kFontMemory = 92;
// GetLinkFlag returns the addresses of these two constants, so they need storage that outlives the
// call.
const BYTE kLinkFlagOff = 0;
const BYTE kLinkFlagOn = 1;

template <typename T> bool SameOptional(const std::optional<T>& a, const std::optional<T>& b)
{
    // The values are compared only when both are present. An absent colour and a present 0 are
    // different, although both might be drawn alike.
    return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
}

// Unit by unit, so texts with embedded zeros compare whole.
bool SameText(const std::optional<CString>& a, const std::optional<CString>& b)
{
    if (a.has_value() != b.has_value())
    {
        return false;
    }
    if (!a.has_value())
    {
        return true;
    }
    const int nLength = a->GetLength();
    return nLength == b->GetLength() &&
           std::memcmp(a->GetString(), b->GetString(), static_cast<size_t>(nLength) * sizeof(wchar_t)) == 0;
}

const COLORREF* OptionalPointer(const std::optional<COLORREF>& value)
{
    // The pointer leads into the block itself, so it must not be used after the attribute is
    // removed or the block is gone.
    return value.has_value() ? &*value : nullptr;
}

void AssignColor(std::optional<COLORREF>& target, const COLORREF* pColor)
{
    if (pColor == nullptr)
    {
        target.reset();
    }
    else
    {
        target = *pColor;
    }
}

// The copy is made before the attribute changes, so a failed allocation
// leaves the block as it was.
bool AssignText(std::optional<CString>& target, const CString* pText)
{
    if (pText == nullptr)
    {
        target.reset();
        return true;
    }
    try
    {
        CString copy(*pText);
        target = std::move(copy);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

void ReadColor(CArchive& ar, std::optional<COLORREF>& target)
{
    // The flag byte tells whether four colour bytes follow. A stored DefaultColor therefore comes
    // back as present, not as absent.
    BYTE nFlag = 0;
    ar >> nFlag;
    if (nFlag != 0)
    {
        DWORD nColor = 0;
        ar >> nColor;
        target = nColor;
    }
    else
    {
        target.reset();
    }
}

void WriteColor(CArchive& ar, const std::optional<COLORREF>& value)
{
    ar << static_cast<BYTE>(value.has_value() ? 1 : 0);
    if (value.has_value())
    {
        ar << static_cast<DWORD>(*value);
    }
}
} // namespace

// A new block has no attributes and starts at -1, which is no text position; SetStart or Load has
// to supply the real one.
CRichTextFormattingBlock::CRichTextFormattingBlock() : m_nStart(-1)
{
}

CRichTextFormattingBlock::CRichTextFormattingBlock(const CRichTextFormattingBlock& other) = default;

CRichTextFormattingBlock::~CRichTextFormattingBlock() = default;

CRichTextFormattingBlock& CRichTextFormattingBlock::operator=(const CRichTextFormattingBlock& other)
{
    if (this != &other)
    {
        // Copies first, so a failure leaves this block unchanged.
        std::optional<CString> importTag(other.m_importTag);
        m_nStart = other.m_nStart;
        m_font = other.m_font;
        m_textColor = other.m_textColor;
        m_backColor = other.m_backColor;
        m_highlightColor = other.m_highlightColor;
        m_importTag = std::move(importTag);
        m_autoLinkFlag = other.m_autoLinkFlag;
        // Only the pointer is copied, so both blocks now share one text. That works because the
        // text is const and a new link replaces the pointer instead of editing the string.
        m_link = other.m_link;
    }
    return *this;
}

const LOGFONTW* CRichTextFormattingBlock::GetFont() const
{
    return m_font.has_value() ? &*m_font : nullptr;
}

void CRichTextFormattingBlock::SetFont(const LOGFONTW* pFont)
{
    if (pFont == nullptr)
    {
        m_font.reset();
        return;
    }
    // The quality is changed in a local copy, so the caller's font stays as it was. Load applies
    // the same value, so fonts do not differ by lfQuality depending on where they came from.
    LOGFONTW font = *pFont;
    font.lfQuality = GetDocumentFontQuality();
    m_font = font;
}

void CRichTextFormattingBlock::RemoveFont()
{
    m_font.reset();
}

const COLORREF* CRichTextFormattingBlock::GetTextColor() const
{
    return OptionalPointer(m_textColor);
}

void CRichTextFormattingBlock::SetTextColor(const COLORREF* pColor)
{
    AssignColor(m_textColor, pColor);
}

void CRichTextFormattingBlock::RemoveTextColor()
{
    m_textColor.reset();
}

const COLORREF* CRichTextFormattingBlock::GetBackColor(bool bOrHighlight) const
{
    // A present back colour wins even when it equals DefaultColor; the highlight steps in only
    // when the attribute is absent.
    if (!m_backColor.has_value() && bOrHighlight)
    {
        return OptionalPointer(m_highlightColor);
    }
    return OptionalPointer(m_backColor);
}

void CRichTextFormattingBlock::SetBackColor(const COLORREF* pColor)
{
    AssignColor(m_backColor, pColor);
}

void CRichTextFormattingBlock::RemoveBackColor()
{
    m_backColor.reset();
}

const COLORREF* CRichTextFormattingBlock::GetHighlightColor() const
{
    return OptionalPointer(m_highlightColor);
}

void CRichTextFormattingBlock::SetHighlightColor(const COLORREF* pColor)
{
    AssignColor(m_highlightColor, pColor);
}

void CRichTextFormattingBlock::RemoveHighlightColor()
{
    m_highlightColor.reset();
}

const CString* CRichTextFormattingBlock::GetImportTag() const
{
    return m_importTag.has_value() ? &*m_importTag : nullptr;
}

void CRichTextFormattingBlock::SetImportTag(const CString* pTag)
{
    AssignText(m_importTag, pTag);
}

void CRichTextFormattingBlock::RemoveImportTag()
{
    m_importTag.reset();
}

const CString* CRichTextFormattingBlock::GetLink() const
{
    return m_link.get();
}

const BYTE* CRichTextFormattingBlock::GetLinkFlag() const
{
    // A flag that was set directly is returned as stored. Otherwise the answer is derived from the
    // link: an empty target gives 0 because it ends a link, any other target gives 1, and null
    // means the block says nothing about links.
    if (m_autoLinkFlag.has_value())
    {
        return &*m_autoLinkFlag;
    }
    if (m_link != nullptr)
    {
        return m_link->IsEmpty() ? &kLinkFlagOff : &kLinkFlagOn;
    }
    return nullptr;
}

void CRichTextFormattingBlock::SetLink(const BYTE* pAutoFlag, const CString* pTarget)
{
    // The target takes precedence, and a flag passed with it is ignored. Each branch keeps the
    // rule that flag and link are not both present.
    if (pTarget != nullptr)
    {
        try
        {
            // The new text is complete before the old pair is touched, so a failed allocation
            // keeps the previous link. It also allows pTarget to be this block's own link, and
            // other blocks sharing the old text keep it.
            m_link = std::make_shared<const CString>(*pTarget);
            m_autoLinkFlag.reset();
        }
        catch (...)
        {
        }
    }
    else if (pAutoFlag != nullptr)
    {
        m_autoLinkFlag = *pAutoFlag;
        m_link.reset();
    }
    else
    {
        m_autoLinkFlag.reset();
        m_link.reset();
    }
}

bool CRichTextFormattingBlock::ClearLink(bool bAutoOnly)
{
    // The result reports what was really there: with bAutoOnly and only an explicit link present,
    // nothing is removed and the answer is false.
    bool bRemoved = m_autoLinkFlag.has_value();
    m_autoLinkFlag.reset();
    if (!bAutoOnly && m_link != nullptr)
    {
        m_link.reset();
        bRemoved = true;
    }
    return bRemoved;
}

void CRichTextFormattingBlock::CopyLinkPair(const CRichTextFormattingBlock& other)
{
    m_link = other.m_link;
    m_autoLinkFlag = other.m_autoLinkFlag;
}

bool CRichTextFormattingBlock::HasSameLinkText(const CRichTextFormattingBlock& other) const
{
    // One pointer comparison settles two cases, both links absent and both blocks sharing one
    // text. Only separately created texts need the comparison below.
    if (m_link == other.m_link)
    {
        return true;
    }
    if (m_link == nullptr || other.m_link == nullptr)
    {
        return false;
    }
    const int nLength = m_link->GetLength();
    return nLength == other.m_link->GetLength() &&
           std::memcmp(m_link->GetString(), other.m_link->GetString(), static_cast<size_t>(nLength) * sizeof(wchar_t)) == 0;
}

bool CRichTextFormattingBlock::IsEmpty() const
{
    // An empty link target still counts as content here, because a block holding it marks where a
    // link ends and dropping it would let the link run on.
    return !m_font.has_value() && !m_textColor.has_value() && !m_backColor.has_value() &&
           !m_highlightColor.has_value() && !m_autoLinkFlag.has_value() && m_link == nullptr;
}

bool CRichTextFormattingBlock::IsEqual(const CRichTextFormattingBlock& other) const
{
    // The start is part of the comparison, so the same format at another position is not equal.
    // Matching font presence is settled here, which lets the next test dereference both fonts.
    if (m_nStart != other.m_nStart || m_font.has_value() != other.m_font.has_value())
    {
        return false;
    }
    if (m_font.has_value() && CompareLogFont(*m_font, *other.m_font) != 0)
    {
        return false;
    }
    return SameOptional(m_textColor, other.m_textColor) && SameOptional(m_backColor, other.m_backColor) &&
           SameOptional(m_highlightColor, other.m_highlightColor) && SameText(m_importTag, other.m_importTag) &&
           SameOptional(m_autoLinkFlag, other.m_autoLinkFlag) && HasSameLinkText(other);
}

LONGLONG CRichTextFormattingBlock::GetMemorySize() const
{
    // A block with a font and a 10-character link counts 76 + 92 + 20 = 188. A shared link text is
    // counted in full by each block that holds it, so sums over blocks can exceed the memory
    // really used.
    LONGLONG nSize = kBlockMemory;
    if (m_font.has_value())
    {
        nSize += kFontMemory;
    }
    if (m_link != nullptr)
    {
        nSize += 2LL * m_link->GetLength();
    }
    return nSize;
}

int CRichTextFormattingBlock::Serialize(CArchive& ar, WORD nVersion)
{
    return ar.IsLoading() ? Load(ar, nVersion) : Store(ar);
}

int CRichTextFormattingBlock::Load(CArchive& ar, WORD nVersion)
{
    // The version is checked before any field is read, so a refused block keeps its content. Later
    // failures can leave it partly loaded.
    if (nVersion > kMaxVersion)
    {
        LogPrintf(L"Error: Cannot load Rich Text Formatting Block object, version number is unsupported - %d",
                  static_cast<int>(nVersion));
        return 1;
    }
    try
    {
        ar >> m_nStart;
        BYTE nHasFont = 0;
        ar >> nHasFont;
        if (nHasFont != 0)
        {
            LOGFONTW font = {};
            // A short read shows in the returned byte count, so it is compared with the full size
            // before the font is accepted.
            if (ar.Read(&font, sizeof(font)) != sizeof(font))
            {
                m_font.reset();
                LogPrintf(L"Error: Cannot load Rich Text Formatting Block object, object size is too small in "
                          L"storage file/location");
                return 2;
            }
            font.lfQuality = GetDocumentFontQuality();
            m_font = font;
        }
        else
        {
            m_font.reset();
        }
        ReadColor(ar, m_textColor);
        ReadColor(ar, m_backColor);
        // These attributes are not in the archive. Clearing them keeps a block that was used
        // before from carrying an old highlight, tag or link into the loaded format.
        m_highlightColor.reset();
        m_importTag.reset();
        m_autoLinkFlag.reset();
        m_link.reset();
        return 0;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on loading Rich Text Formatting Block object");
        return 2;
    }
}

int CRichTextFormattingBlock::Store(CArchive& ar) const
{
    try
    {
        // The order and the flag bytes must match what Load reads. A block with nothing set takes
        // 7 bytes, 4 for the start and three flags; with font and both colours it takes 7 + 92 + 8
        // = 107.
        ar << m_nStart;
        ar << static_cast<BYTE>(m_font.has_value() ? 1 : 0);
        if (m_font.has_value())
        {
            ar.Write(&*m_font, sizeof(LOGFONTW));
        }
        WriteColor(ar, m_textColor);
        WriteColor(ar, m_backColor);
        return 0;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on saving Rich Text Formatting Block object");
        return 2;
    }
}

COLORREF GetDefaultTextColor()
{
    const CPrefsBase* pPrefs = GetPrefs();
    return pPrefs != nullptr ? pPrefs->m_crDefaultPrefsFontColor : DefaultColor;
}

COLORREF GetDefaultBackColor()
{
    return DefaultColor;
}

const LOGFONTW* GetDefaultFont()
{
    const CPrefsBase* pPrefs = GetPrefs();
    // An empty face name means that the preferences hold no usable font, just as if there were no
    // preferences at all.
    if (pPrefs != nullptr && pPrefs->GetDefaultPrefsLogFont()->lfFaceName[0] != L'\0')
    {
        return pPrefs->GetDefaultPrefsLogFont();
    }
    // The fallback is static so that its address stays valid after the return. Every call that
    // gets here fills and returns the same buffer, so callers must not free it.
    static LOGFONTW s_fallback = {};
    GetDefaultGuiLogFont(&s_fallback);
    return &s_fallback;
}

BYTE GetDocumentFontQuality()
{
    // 255 marks the value as not yet determined. It cannot be mistaken for a result, since
    // DEFAULT_QUALITY is 0.
    static BYTE s_nQuality = 255; // not resolved yet
    if (s_nQuality == 255)
    {
        s_nQuality = DEFAULT_QUALITY;
    }
    return s_nQuality;
}

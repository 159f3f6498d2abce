/*
 * Keeps the merge state, line count, colours and reserved data of one table cell and moves them to
 * and from an archive. Reset gives a cell its starting values, and Serialize picks Load or Store
 * by the archive's direction. Load and Store must name the same fields in the same order, since
 * nothing in the data tells them apart. The reserved value is held as a 30-bit signed number, so
 * SetReservedValue and Load both pass it through SignExtend30. A new field has to go into Reset,
 * the assignment, IsEqual, Load and Store alike.
 */
#include "TableCellAttributes.h"

#include "Shared/core/Logger.h"
#include "Shared/themes/Skin.h"

#include <cstring>

namespace
{
const WORD kMaxVersion = 100;

// The low 30 bits of a value, sign-extended.
int SignExtend30(int nValue)
{
    // The left shift is done unsigned because bits may leave at the top; shifting back as int
    // copies bit 29 into the two upper bits. 0x20000000 becomes -536870912, and 0x40000001 becomes
    // 1.
    return static_cast<int>(static_cast<unsigned>(nValue) << 2) >> 2;
}
} // namespace

COLORREF GetDefaultTableBorderColor()
{
    CSkin* pSkin = CSkin::GetSkin();
    return pSkin != nullptr ? pSkin->GetColor(SkinColorTextEditorDefaultTableFrame) : DefaultColor;
}

CTableCellAttributes::CTableCellAttributes()
{
    Reset();
}

// Relies on the assignment to write each field, as the plain members hold no value before it.
CTableCellAttributes::CTableCellAttributes(const CTableCellAttributes& other)
{
    *this = other;
}

CTableCellAttributes::~CTableCellAttributes() = default;

CTableCellAttributes& CTableCellAttributes::operator=(const CTableCellAttributes& other)
{
    if (this == &other)
    {
        return *this;
    }
    m_nLineCount = other.m_nLineCount;
    m_crBack = other.m_crBack;
    m_crBorderTop = other.m_crBorderTop;
    m_crBorderBottom = other.m_crBorderBottom;
    m_crBorderLeft = other.m_crBorderLeft;
    m_crBorderRight = other.m_crBorderRight;
    m_bMergedUp = other.m_bMergedUp;
    m_bMergedLeft = other.m_bMergedLeft;
    m_nReservedValue = other.m_nReservedValue;
    m_nReservedInt = other.m_nReservedInt;
    memcpy(m_reservedBytes, other.m_reservedBytes, sizeof(m_reservedBytes));
    for (int i = 0; i < kReservedStringCount; ++i)
    {
        m_reservedStrings[i] = other.m_reservedStrings[i];
    }
    return *this;
}

void CTableCellAttributes::Reset()
{
    // With a skin at hand the borders start with its colour rather than DefaultColor, so a fresh
    // cell does not follow its table's border colour until that is set, as CTableStructure::Create
    // does.
    COLORREF crBorder = GetDefaultTableBorderColor();
    m_nLineCount = 1;
    m_crBack = DefaultColor;
    m_crBorderTop = crBorder;
    m_crBorderBottom = crBorder;
    m_crBorderLeft = crBorder;
    m_crBorderRight = crBorder;
    m_bMergedUp = false;
    m_bMergedLeft = false;
    m_nReservedValue = 0;
    m_nReservedInt = 0;
    memset(m_reservedBytes, 0, sizeof(m_reservedBytes));
    for (int i = 0; i < kReservedStringCount; ++i)
    {
        m_reservedStrings[i].Empty();
    }
}

bool CTableCellAttributes::IsEqual(const CTableCellAttributes& other) const
{
    if (m_nLineCount != other.m_nLineCount || m_crBack != other.m_crBack || m_crBorderTop != other.m_crBorderTop ||
        m_crBorderBottom != other.m_crBorderBottom || m_crBorderLeft != other.m_crBorderLeft ||
        m_crBorderRight != other.m_crBorderRight || m_bMergedUp != other.m_bMergedUp ||
        m_bMergedLeft != other.m_bMergedLeft || m_nReservedValue != other.m_nReservedValue ||
        m_nReservedInt != other.m_nReservedInt ||
        memcmp(m_reservedBytes, other.m_reservedBytes, sizeof(m_reservedBytes)) != 0)
    {
        return false;
    }
    for (int i = 0; i < kReservedStringCount; ++i)
    {
        if (m_reservedStrings[i].Compare(other.m_reservedStrings[i]) != 0)
        {
            return false;
        }
    }
    return true;
}

int CTableCellAttributes::GetMergeFlags() const
{
    return (m_bMergedUp ? CellMergedUp : 0) | (m_bMergedLeft ? CellMergedLeft : 0);
}

void CTableCellAttributes::SetReservedValue(int nValue)
{
    m_nReservedValue = SignExtend30(nValue);
}

int CTableCellAttributes::Serialize(CArchive& ar, WORD nVersion)
{
    return ar.IsLoading() ? Load(ar, nVersion) : Store(ar);
}

// A refused version leaves the cell as it was; a later failure leaves the fields read up to then.
int CTableCellAttributes::Load(CArchive& ar, WORD nVersion)
{
    if (nVersion > kMaxVersion)
    {
        LogPrintf(L"Error: Cannot load Table cell atributes, version number is unsupported - %d",
                  static_cast<int>(nVersion));
        return 1;
    }
    try
    {
        int nMergedUp = 0;
        int nMergedLeft = 0;
        int nReserved = 0;
        ar >> m_nLineCount;
        ar >> m_crBack >> m_crBorderTop >> m_crBorderBottom >> m_crBorderLeft >> m_crBorderRight;
        ar >> nMergedUp >> nMergedLeft >> nReserved >> m_nReservedInt;
        m_bMergedUp = nMergedUp != 0;
        m_bMergedLeft = nMergedLeft != 0;
        m_nReservedValue = SignExtend30(nReserved);
        if (ar.Read(m_reservedBytes, kReservedByteCount) != static_cast<UINT>(kReservedByteCount))
        {
            LogPrintf(L"Error: Cannot load Table cell atributes, object size is too small in storage file/location");
            return 2;
        }
        for (int i = 0; i < kReservedStringCount; ++i)
        {
            ar >> m_reservedStrings[i];
        }
        return 0;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on loading Table cell atributes object");
        return 2;
    }
}

// This layout fits kMinArchiveSize: the line count and five colours take 24 bytes, four ints 16
// and the reserved bytes 28, which leaves 3 of the 71 for the three strings.
int CTableCellAttributes::Store(CArchive& ar) const
{
    try
    {
        ar << m_nLineCount;
        ar << m_crBack << m_crBorderTop << m_crBorderBottom << m_crBorderLeft << m_crBorderRight;
        ar << (m_bMergedUp ? 1 : 0) << (m_bMergedLeft ? 1 : 0) << m_nReservedValue << m_nReservedInt;
        ar.Write(m_reservedBytes, kReservedByteCount);
        for (int i = 0; i < kReservedStringCount; ++i)
        {
            ar << m_reservedStrings[i];
        }
        return 0;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on saving Table cell atributes object");
        return 2;
    }
}

/*
 * Builds archive bytes by hand and moves documents or single objects between memory and bytes. The
 * Put functions append to a byte vector, low byte first, so a test can write out expected or
 * incoming data. The Store functions serialize into a memory file and return its content through
 * FileBytes; the Load functions run the same serializing code over given bytes. Result codes are
 * handed back unjudged for the test to check.
 */
#pragma once

#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"

#include <cstring>
#include <cwchar>
#include <vector>

namespace doctest
{
using Bytes = std::vector<BYTE>;

inline void Put16(Bytes& bytes, WORD nValue)
{
    bytes.push_back(static_cast<BYTE>(nValue & 0xFF));
    bytes.push_back(static_cast<BYTE>(nValue >> 8));
}

inline void Put32(Bytes& bytes, DWORD nValue)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes.push_back(static_cast<BYTE>(nValue >> (8 * i)));
    }
}

inline void PutZeros(Bytes& bytes, size_t nCount)
{
    bytes.insert(bytes.end(), nCount, 0);
}

// Archive string in the wide form; lengths below 0xFF only.
inline void PutString(Bytes& bytes, const wchar_t* pch, size_t nLength)
{
    // The text "ab" becomes FF FE FF 02 61 00 62 00, as Put16 writes the low byte first.
    bytes.push_back(0xFF);
    Put16(bytes, 0xFFFE);
    bytes.push_back(static_cast<BYTE>(nLength));
    for (size_t i = 0; i < nLength; ++i)
    {
        Put16(bytes, static_cast<WORD>(pch[i]));
    }
}

inline void PutFont(Bytes& bytes, const LOGFONTW& font)
{
    // Raw copy of the struct, so the characters after the end of the face name are stored too;
    // KnownFont zeroes them.
    const BYTE* p = reinterpret_cast<const BYTE*>(&font);
    bytes.insert(bytes.end(), p, p + sizeof(LOGFONTW));
}

// A fixed font, so stored bytes do not depend on the machine's default font.
inline LOGFONTW KnownFont()
{
    LOGFONTW font = {};
    font.lfHeight = -13;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    std::wcscpy(font.lfFaceName, L"Tahoma");
    return font;
}

// Gives every block that carries a font the known font.
inline void UseKnownFonts(CRichTextLine& line)
{
    const LOGFONTW font = KnownFont();
    for (int i = 0; i < line.GetBlockCount(); ++i)
    {
        if (line.GetBlock(i)->GetFont() != nullptr)
        {
            line.GetBlock(i)->SetFont(&font);
        }
    }
}

inline Bytes FileBytes(CMemFile& file)
{
    Bytes bytes(static_cast<size_t>(file.GetLength()));
    // Storing leaves the position behind the last byte, so go back before reading.
    file.SeekToBegin();
    if (!bytes.empty())
    {
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    }
    return bytes;
}

inline Bytes StoreDocument(CRichTextDocument& document, int* pResult = nullptr)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        const int nResult = SerializeRichText(document, ar);
        if (pResult != nullptr)
        {
            *pResult = nResult;
        }
        // Flushes the archive before the file's length and content are taken.
        ar.Close();
    }
    return FileBytes(file);
}

inline int LoadDocument(const Bytes& bytes, CRichTextDocument& document)
{
    // The input is const but the memory file is given a writable buffer. The copy is declared
    // first, so it outlives the file and the archive that use it.
    Bytes copy(bytes);
    CMemFile file(copy.empty() ? nullptr : copy.data(), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    return SerializeRichText(document, ar);
}

template <typename T> Bytes StoreObject(T& object, int* pResult = nullptr)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Stores as version 100; LoadObject takes the version as an argument, so a test can also
        // offer another one.
        const int nResult = object.Serialize(ar, 100);
        if (pResult != nullptr)
        {
            *pResult = nResult;
        }
        ar.Close();
    }
    return FileBytes(file);
}

template <typename T> int LoadObject(const Bytes& bytes, T& object, WORD nVersion = 100)
{
    Bytes copy(bytes);
    CMemFile file(copy.empty() ? nullptr : copy.data(), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    return object.Serialize(ar, nVersion);
}

inline CString Text(const wchar_t* psz)
{
    return CString(psz);
}
} // namespace doctest

/*
 * Holds the table of typed sequences and their symbols and finds the row whose sequence ends at a
 * given place in the text. The table is constant and lives as long as the program, so returned
 * rows may be kept and must not be freed. FindSymbolReplacement only searches; the caller changes
 * the text and applies the font.
 */
#include "SymbolReplacement.h"

#include <cwchar>

namespace
{
// A code in a row with a symbol face has its meaning only in that face. For example, 0x0026 is "&"
// in a text font, so chSymbol has to be inserted together with pszFace.
const wchar_t kWingdings[] = L"Wingdings";

// Order decides between rows: "<=" comes before "<=>" can be typed.
const SymbolReplacement kRows[] = {
    {L"(c)", 0x00A9, L""},
    {L"(r)", 0x00AE, L""},
    {L"(tm)", 0x2122, L""},
    {L"-->", 0xF0E0, kWingdings},
    {L"==>", 0xF0E8, kWingdings},
    {L"<--", 0xF0DF, kWingdings},
    {L"<==", 0xF0E7, kWingdings},
    {L"<=>", 0xF0F3, kWingdings},
    {L"<->", 0x00AB, L"Symbol"},
    {L":-)", 0xF04A, kWingdings},
    {L":)", 0xF04A, kWingdings},
    {L":-|", 0xF04B, kWingdings},
    {L":|", 0xF04B, kWingdings},
    {L":-(", 0xF04C, kWingdings},
    {L":(", 0xF04C, kWingdings},
    {L"(enter)", 0x0038, L"Wingdings 3"},
    {L"(renter)", 0x0039, L"Wingdings 3"},
    {L"(euro)", 0x20AC, L""},
    {L"(cent)", 0x00A2, L""},
    {L"(dollar)", 0x0024, L""},
    {L"(half)", 0x00BD, L""},
    {L"(quart)", 0x00BC, L""},
    {L"(par)", 0x00A7, L""},
    {L"(sect)", 0x00A7, L""},
    {L"(deg)", 0x00B0, L""},
    {L"+-", 0x00B1, L""},
    {L"(^2)", 0x00B2, L""},
    {L"(^3)", 0x00B3, L""},
    {L"(ident)", 0x2261, L""},
    {L"(permile)", 0x2030, L""},
    {L">=", 0x2265, L""},
    {L"<=", 0x2264, L""},
    {L"(pound)", 0x00A3, L""},
    {L"(yen)", 0x00A5, L""},
    {L"(root)", 0x221A, L""},
    {L"(heart)", 0x2665, L""},
    {L"(inf)", 0x221E, L""},
    {L"(sum)", 0x2211, L""},
    {L"(product)", 0x220F, L""},
    {L"(not=)", 0x2260, L""},
    {L"(intersec)", 0x2229, L""},
    {L"(almost=)", 0x2248, L""},
    {L"(approx)", 0x2248, L""},
    {L"(alpha)", 0x03B1, L""},
    {L"(beta)", 0x03B2, L""},
    {L"(gamma)", 0x03B3, L""},
    {L"(Delta)", 0x2206, L""},
    {L"(delta)", 0x03B4, L""},
    {L"(epsilon)", 0x03B5, L""},
    {L"(zeta)", 0x03B6, L""},
    {L"(eta)", 0x03B7, L""},
    {L"(Theta)", 0x0398, L""},
    {L"(theta)", 0x03B8, L""},
    {L"(lambda)", 0x03BB, L""},
    {L"(Lambda)", 0x039B, L""},
    {L"(mu)", 0x03BC, L""},
    {L"(nu)", 0x03BD, L""},
    {L"(xi)", 0x03BE, L""},
    {L"(pi)", 0x03C0, L""},
    {L"(rho)", 0x03C1, L""},
    {L"(sigma)", 0x03C3, L""},
    {L"(tau)", 0x03C4, L""},
    {L"(upsilon)", 0x03C5, L""},
    {L"(phi)", 0x03C6, L""},
    {L"(chi)", 0x03C7, L""},
    {L"(psi)", 0x03C8, L""},
    {L"(Omega)", 0x03A9, L""},
    {L"(omega)", 0x03C9, L""},
    {L"(sun)", 0x263C, L""},
    {L"(integral)", 0x222B, L""},
    {L"(note)", 0x266A, L""},
    {L"(notes)", 0x266B, L""},
    {L"(doc)", 0x0032, kWingdings},
    {L"(folder)", 0x0031, kWingdings},
    {L"(e-mail)", 0x002A, kWingdings},
    {L"(book)", 0x0026, kWingdings},
    {L"(ring)", 0x0025, kWingdings},
    {L"(phone)", 0x0028, kWingdings},
    {L"(write)", 0x003F, kWingdings},
    {L"(call)", 0x0029, kWingdings},
    {L"(pencil)", 0x0021, kWingdings},
    {L"(plane)", 0x0051, kWingdings},
    {L"(snow)", 0x0054, kWingdings},
    {L"(flower)", 0x007B, kWingdings},
};
} // namespace

const SymbolReplacement* GetSymbolReplacements(int* pCount)
{
    // The count comes from the array itself, so a new row needs no change here. Null is allowed
    // for a caller that needs only the pointer.
    if (pCount != nullptr)
    {
        *pCount = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
    }
    return kRows;
}

const SymbolReplacement* FindSymbolReplacement(const CString& strText, int nEnd)
{
    // nEnd is a count of characters, not an index, so the full length is valid and 0 simply finds
    // nothing.
    if (nEnd < 0 || nEnd > strText.GetLength())
    {
        return nullptr;
    }
    const wchar_t* pText = static_cast<LPCWSTR>(strText);
    for (const SymbolReplacement& row : kRows)
    {
        const int nLength = static_cast<int>(std::wcslen(row.pszSequence));
        // The length test keeps the start of the comparison inside the text. For "x (c)" with nEnd
        // 5, the sequence "(c)" has length 3 and is compared from offset 2. wcsncmp stops after
        // nLength characters, so text behind nEnd has no influence. Case counts, because "(Delta)"
        // and "(delta)" are separate rows. A row with an empty sequence would match everywhere and
        // hide the rows after it.
        if (nLength <= nEnd && std::wcsncmp(pText + nEnd - nLength, row.pszSequence, nLength) == 0)
        {
            return &row;
        }
    }
    return nullptr;
}

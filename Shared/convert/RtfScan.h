#pragma once

#include <string>
#include <vector>

// Scanning helpers of the RTF reader. Texts are 8-bit RTF; positions are
// 0-based byte indexes.

// Length of the control word or symbol at a backslash: 4 for a hex escape,
// 2 for an escaped symbol, else the backslash, the word with its number and
// a delimiting blank; 1 when the text ends inside the word.
int GetRtfTokenLength(const std::string& text, int nPos);

// Finds a keyword from nStart (case-sensitive) whose match begins within
// the pattern length plus 1024 bytes. The pattern may end in "#" (a number
// must follow, stored in *pNumber) or "$" (a word follows, stored trimmed in
// *pWord); occurrences without it are passed over. -1 when none.
int FindRtfControlWord(const std::string& text, int nStart, const char* pszPattern, std::string* pWord = nullptr,
                       int* pNumber = nullptr);

// The matching closing brace of the group whose content starts at nPos, or
// the text length. Escaped characters and "\bin" data are passed over.
int FindRtfGroupEnd(const std::string& text, int nPos);

// Opening minus closing braces before the position.
int GetRtfBraceDepth(const std::string& text, int nPos);

// False when the group whose content starts at nPos names a skipped
// destination at its own depth.
bool IsRtfGroupReadable(const std::string& text, int nPos);

// The nearest backslash at or before the position in the same group; -1 at
// a brace first.
int FindPreviousRtfControlWord(const std::string& text, int nPos);

// The signed decimal number at nPos (an optional minus sign, then digits);
// false when no digit stands there. *pEnd receives the index behind it.
bool ReadRtfNumber(const std::string& text, int nPos, int& nValue, int* pEnd = nullptr);

// The value of a hexadecimal digit of either case; -1 for any other character.
int RtfHexDigit(char ch);

// The keyword stands at nPos and is not followed by a letter or digit.
bool IsRtfWordAt(const std::string& text, int nPos, const char* pszKeyword);
// The keyword stands at nPos (as a prefix).
bool IsRtfPrefixAt(const std::string& text, int nPos, const char* pszKeyword);

// The matching closing brace of every group of one text, found in one pass,
// so that nested groups are not scanned again and again.
class CRtfGroupMap
{
public:
    void Build(const std::string& text);
    // The closing brace of the group opened at nOpen (a "{" of the text), or
    // the text length when it has none.
    int GetEnd(int nOpen) const;
    // As IsRtfGroupReadable for the group opened at nOpen.
    bool IsReadable(const std::string& text, int nOpen) const;

private:
    std::vector<int> m_opens; // ascending
    std::vector<int> m_ends;
    int m_nLength = 0;
};

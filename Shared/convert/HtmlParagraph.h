#pragma once

#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

class CRichTextAttachment;
class CRichTextDocument;
class CRichTextLine;

// The paragraph an HTML reading is filling: text, alignment, format runs and
// inline objects, collected in appending order and turned into one
// CRichTextLine when it is flushed, so appending stays linear in the text.
class CHtmlParagraph
{
public:
    static const UINT64 kUnknownFormatVersion = 0;

    CHtmlParagraph();
    ~CHtmlParagraph();
    CHtmlParagraph(const CHtmlParagraph&) = delete;
    CHtmlParagraph& operator=(const CHtmlParagraph&) = delete;

    bool HasText() const { return !m_strText.IsEmpty(); }
    int GetLength() const { return m_strText.GetLength(); }
    const CString& GetText() const { return m_strText; }
    // The last character, 0 when empty.
    wchar_t GetLastChar() const;
    int GetAlignment() const { return m_nAlignment; }
    void SetAlignment(int nAlignment);

    // Appends the text in the font and colours of the format, linked to
    // strLink (empty: no link). CR and LF are dropped, ObjectCharacter
    // becomes a blank. nFormatVersion identifies format and link: equal
    // versions of consecutive appends promise an equal format;
    // kUnknownFormatVersion promises nothing. Equal nLinkVersion values
    // promise an equal link, so a long target is compared and copied once
    // per change, not once per run.
    void AppendRun(LPCWSTR pch, int nCount, const CRichTextFormattingBlock& format, const CString& strLink,
                   UINT64 nFormatVersion, UINT64 nLinkVersion = kUnknownFormatVersion);
    // Appends a copy of the object at the end; its character continues the
    // format of the text before it.
    void AppendObject(const CRichTextAttachment& object);

    // Appends the paragraph to the document and empties it; the alignment
    // stays for the next paragraph.
    void FlushTo(CRichTextDocument& document);
    // The paragraph as a document line.
    void BuildLine(CRichTextLine& line) const;
    // Empties text, runs and objects.
    void Clear();

private:
    struct Run
    {
        int nStart;
        CRichTextFormattingBlock format; // font, colours and link only
    };

    void UseLink(const CString& strLink, UINT64 nLinkVersion);
    bool SameAsLastRun(const CRichTextFormattingBlock& format) const;
    void StartRun(const CRichTextFormattingBlock& format);
    void FreeObjects();

    CString m_strText;
    int m_nAlignment;
    CArray<Run, const Run&> m_runs;
    CArray<CRichTextAttachment*, CRichTextAttachment*> m_objects;
    UINT64 m_nLastVersion;
    bool m_bHasVersion;
    CRichTextFormattingBlock m_link; // the link of the runs, shared by them
    UINT64 m_nLinkVersion;
};

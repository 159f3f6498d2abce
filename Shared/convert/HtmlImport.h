#pragma once

#include "Shared/convert/EnexResource.h"
#include "Shared/convert/HtmlResources.h"
#include "Shared/framework/CString.h"

class CRichTextDocument;

// Reads the HTML page or fragment in [nFirst, nLast] (inclusive; -1, -1:
// all of it) and appends its paragraphs and tables to the document.
// strBaseAddress resolves relative addresses (empty: the clipboard header's
// "SourceURL:"); bAddSourceLink allows a first paragraph linking to the
// source page; nWidth (pixels, below 1: from the screen) sizes tables;
// pResources feeds "en-media" elements; pTitle (optional) receives the
// page title. policy decides which addresses may be read. False when no
// starting point is found or reading fails part-way (what was appended
// stays).
bool ImportHtml(CRichTextDocument& document, CString strHtml, CString strBaseAddress, int nFirst, int nLast,
                bool bAddSourceLink, int nWidth, const EnexResourceArray* pResources, CString* pTitle,
                const HtmlResourcePolicy& policy = HtmlResourcePolicy());

// Imports UTF-8 bytes (clipboard "HTML Format" with its header, or dropped
// HTML). nLength < 0, or a first byte of 0, means the bytes end with a zero
// byte. Only "data:" pictures are read.
bool ImportHtmlUtf8(CRichTextDocument& document, const BYTE* pBytes, int nLength, const CString& strBaseAddress,
                    bool bAddSourceLink, int nWidth);

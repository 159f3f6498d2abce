#pragma once

#include <string>

class CX11ClipboardTool;

// The folder the system's PDF queue writes into, read through the host
// shell. A PDF counts when it was not there when this object was made; it
// is taken once the printer has written it whole.
class CPrintedPdfFolder
{
public:
    CPrintedPdfFolder(CX11ClipboardTool& host, const std::string& dir);

    // Waits (pumping messages; milliseconds) for a new PDF whose name starts
    // with namePrefix and whose text holds marker; an empty one matches any.
    bool WaitForPdf(const std::string& namePrefix, const std::string& marker, int nTimeoutMs);

    // The PDF found: its file name, its host path quoted for the shell and
    // its text as pdftotext gives it.
    const std::string& GetName() const { return m_found; }
    std::string GetQuotedPath() const { return Quoted(m_found); }
    const std::string& GetText() const { return m_text; }

private:
    static bool Arrived(void* pParam);
    bool FindNew();
    bool Matches(const std::string& name);
    std::string Quoted(const std::string& name) const;
    std::string ReadText(const std::string& name);
    void WaitUntilWritten(const std::string& name);

    CX11ClipboardTool& m_host;
    std::string m_dir;
    std::string m_before;
    std::string m_namePrefix;
    std::string m_marker;
    std::string m_found;
    std::string m_text;
};

/*
 * Finds the PDF that a print leaves in a folder by comparing shell listings. The constructor
 * stores the first listing, so it must run before printing starts. WaitForPdf then polls through
 * Arrived, FindNew and Matches until a new file fits, waits for its size to settle and keeps its
 * text.
 */
#include "tests/app/PrintedPdfFolder.h"

#include "tests/editor/X11ClipboardTool.h"

#include <windows.h>

CPrintedPdfFolder::CPrintedPdfFolder(CX11ClipboardTool& host, const std::string& dir) : m_host(host), m_dir(dir)
{
    m_host.Run("ls -1 " + Quoted(std::string()), &m_before);
}

bool CPrintedPdfFolder::WaitForPdf(const std::string& namePrefix, const std::string& marker, int nTimeoutMs)
{
    m_namePrefix = namePrefix;
    m_marker = marker;
    // Cleared first, so a wait that times out does not show the result of an earlier one.
    m_found.clear();
    m_text.clear();
    if (!CX11ClipboardTool::WaitFor(&CPrintedPdfFolder::Arrived, this, nTimeoutMs))
    {
        return false;
    }
    // The PDF printer writes the file page by page: read it once it is whole.
    WaitUntilWritten(m_found);
    m_text = ReadText(m_found);
    return true;
}

bool CPrintedPdfFolder::Arrived(void* pParam)
{
    auto* pFolder = static_cast<CPrintedPdfFolder*>(pParam);
    if (pFolder->FindNew())
    {
        return true;
    }
    ::Sleep(300);
    // False makes WaitFor ask again; the pause keeps the shell from being run without a break.
    return false;
}

bool CPrintedPdfFolder::FindNew()
{
    std::string listing;
    m_host.Run("ls -1 " + Quoted(std::string()), &listing);
    size_t from = 0;
    while (from < listing.size())
    {
        const size_t end = listing.find('\n', from);
        const std::string name = listing.substr(from, end == std::string::npos ? std::string::npos : end - from);
        from = end == std::string::npos ? listing.size() : end + 1;
        if (Matches(name))
        {
            m_found = name;
            return true;
        }
    }
    return false;
}

bool CPrintedPdfFolder::Matches(const std::string& name)
{
    // The name is tested first, so pdftotext runs just for new files with the right prefix, and
    // not at all without a marker.
    if (name.empty() || m_before.find(name + "\n") != std::string::npos ||
        name.compare(0, m_namePrefix.size(), m_namePrefix) != 0)
    {
        return false;
    }
    return m_marker.empty() || ReadText(name).find(m_marker) != std::string::npos;
}

std::string CPrintedPdfFolder::Quoted(const std::string& name) const
{
    // An empty name gives the folder itself: '/out', against '/out/a.pdf' for "a.pdf".
    return "'" + m_dir + (name.empty() ? std::string() : "/" + name) + "'";
}

std::string CPrintedPdfFolder::ReadText(const std::string& name)
{
    std::string text;
    // A PDF that cannot be read yet gives empty text, so it fails the marker test and is tried
    // again at the next poll.
    return m_host.Run("pdftotext " + Quoted(name) + " - 2>/dev/null", &text) == 0 ? text : std::string();
}

// Until the file's size has stayed the same for a second.
void CPrintedPdfFolder::WaitUntilWritten(const std::string& name)
{
    std::string last;
    int nSame = 0;
    for (int i = 0; i < 150 && nSame < 4; ++i)
    {
        std::string size;
        m_host.Run("stat -c %s " + Quoted(name), &size);
        // An empty answer from stat resets the count. After 150 rounds, about 38 seconds, the wait
        // ends even if the size still changes.
        nSame = size == last && !size.empty() ? nSame + 1 : 0;
        last = size;
        ::Sleep(250);
    }
}

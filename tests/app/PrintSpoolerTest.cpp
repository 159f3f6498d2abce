#include "app/print/PrintJob.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/outline/TreeDefaultFolder.h"
#include "Shared/outline/TreeNoteNode.h"
#include "tests/editor/X11ClipboardTool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string Env(const char* pszName)
{
    const char* p = std::getenv(pszName);
    return p != nullptr ? std::string(p) : std::string();
}

struct PdfWait
{
    CX11ClipboardTool* pTool;
    std::string command;
    std::string found;
};

bool PdfArrived(void* pParam)
{
    auto* pWait = static_cast<PdfWait*>(pParam);
    std::string out;
    if (pWait->pTool->Run(pWait->command, &out, 5000) == 0 && !out.empty())
    {
        pWait->found = out.substr(0, out.find('\n'));
        return true;
    }
    ::Sleep(300);
    return false;
}
} // namespace

// The sample tree printed on the system's PDF queue: the PDF holds every
// line in order with captions and page footers, one page per laid-out page.
TEST(PrintSpoolerTest, SampleTreePrintsToThePdfQueueInOrder)
{
    const std::string skip = Env("QM_PRINT_SKIP");
    if (!skip.empty())
    {
        GTEST_SKIP() << skip;
    }
    const std::string queue = Env("QM_PRINT_QUEUE");
    const std::string pdfDir = Env("QM_PRINT_PDF_DIR");
    CX11ClipboardTool host;
    if (queue.empty() || pdfDir.empty() || host.GetFolder().IsEmpty())
    {
        GTEST_SKIP() << "no print queue named in QM_PRINT_QUEUE / QM_PRINT_PDF_DIR, or no host shell";
    }

    CTreeDefaultFolder root(nullptr, false, CRecordId(1));
    root.SetTitle(L"Sample tree", false);
    int nId = 2;
    const wchar_t* titles[] = {L"First note", L"Second note", L"Third note"};
    for (int n = 0; n < 3; ++n)
    {
        auto* pNote = static_cast<CTreeNoteNode*>(root.AddChildNote(false, CRecordId(nId++), -1, 0, false));
        pNote->SetTitle(titles[n], false);
        CRichTextDocument document;
        for (int i = 1; i <= 40; ++i)
        {
            CRichTextLine line;
            CString strText;
            strText.Format(L"Row%d of note %d", i, n + 1);
            line.SetText(strText);
            document.InsertLine(line);
        }
        pNote->SetDocument(document, false);
    }
    CTreeNodeArray items;
    items.Add(&root);
    CPrintSettings settings;
    settings.nRange = PrintRangeWholeTree;
    settings.pItems = &items;
    settings.nScale = 200;

    const std::string name = "qmprint" + std::to_string(::GetTickCount64());
    CPrintJob job(nullptr, &settings, nullptr, nullptr);
    job.SetDocumentName(CString(name.c_str()));
    const CString strQueue(queue.c_str());
    ASSERT_TRUE(job.Begin(L"WINSPOOL", strQueue, nullptr, false));
    const int nPages = job.GetPageCount();
    ASSERT_GE(nPages, 2);
    ASSERT_TRUE(job.PrintAllPages());

    PdfWait wait = {&host, "ls -1 '" + pdfDir + "' | grep '^" + name + "'", std::string()};
    ASSERT_TRUE(CX11ClipboardTool::WaitFor(&PdfArrived, &wait, 60000)) << "no PDF named " << name << " in " << pdfDir;
    const std::string pdf = "'" + pdfDir + "/" + wait.found + "'";
    // The PDF printer writes the file before it is complete: wait until
    // pdfinfo reads it.
    std::string info;
    for (int i = 0; i < 50 && host.Run("pdfinfo " + pdf, &info) != 0; ++i)
    {
        ::Sleep(200);
    }
    EXPECT_NE(std::string::npos, info.find("Pages:")) << info;
    const size_t at = info.find("Pages:");
    if (at != std::string::npos)
    {
        EXPECT_EQ(nPages, std::atoi(info.c_str() + at + 6));
    }
    std::string text;
    ASSERT_EQ(0, host.Run("pdftotext " + pdf + " -", &text));
    std::vector<std::string> expected = {"Sample tree"};
    for (int n = 0; n < 3; ++n)
    {
        const char* captions[] = {"First note", "Second note", "Third note"};
        expected.push_back(captions[n]);
        for (int i = 1; i <= 40; ++i)
        {
            expected.push_back("Row" + std::to_string(i) + " of note " + std::to_string(n + 1));
        }
    }
    size_t from = 0;
    for (const std::string& s : expected)
    {
        const size_t found = text.find(s, from);
        ASSERT_NE(std::string::npos, found) << "missing or out of order: " << s;
        from = found + s.size();
    }
    for (int p = 1; p <= nPages; ++p)
    {
        EXPECT_NE(std::string::npos, text.find("Page " + std::to_string(p) + ".")) << p;
    }
    host.Run("rm -f " + pdf);
}

#pragma once

#include "FxEditTestSupport.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/ExternalFileInfo.h"
#include "Shared/core/FileUtils.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/TableStructure.h"
#include "Shared/editor/dialogs/TablePropertiesDlg.h"
#include "Shared/controls/BaseWnd.h"
#include "Shared/themes/Skin.h"
#include "Shared/tree/AlarmInfo.h"
#include "tests/core/TestLogHost.h"
#include "tests/document/DocumentTestUtils.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The product's side of the editor's dialogs: every dialog answers m_nAnswer;
// the link dialog gives back the texts set here and
// keeps what it was shown.
class ObjectsHost : public TestLogHost
{
public:
    int EditAlarm(CAlarmInfo&, CWnd*) override
    {
        ++m_nDialogs;
        return m_nAnswer;
    }
    int EditEditorHyperlink(CWnd*, CString& strAddress, CString& strText) override
    {
        ++m_nDialogs;
        m_strShownAddress = strAddress;
        m_strShownText = strText;
        strAddress = m_strNewAddress;
        strText = m_strNewText;
        return m_nAnswer;
    }
    int AddTempFile(LPCWSTR pszPath, bool bWipe) override
    {
        m_tempFiles.emplace_back(pszPath, bWipe);
        return static_cast<int>(m_tempFiles.size()) - 1;
    }
    // The copy's time is taken here: the program opened next may change the file at once.
    void WatchOpenedAttachment(const CExternalFileInfo& info) override
    {
        m_watched.push_back(info);
        m_watchedTimes.push_back(GetFileModifiedTime(info.m_strFilePath));
    }

    int m_nAnswer = IDOK;
    int m_nDialogs = 0;
    CString m_strShownAddress;
    CString m_strShownText;
    CString m_strNewAddress;
    CString m_strNewText;
    std::vector<std::pair<CString, bool>> m_tempFiles;
    std::vector<CExternalFileInfo> m_watched;
    std::vector<double> m_watchedTimes;
};

// Answers every table dialog that shows up with the host's answer
// (counted as one of its dialogs), so the insert-table command runs to its
// end in a test.
class TableDialogAnswerer
{
public:
    explicit TableDialogAnswerer(ObjectsHost& host) : m_host(host)
    {
        s_pThis = this;
        m_nTimer = ::SetTimer(nullptr, 0, 30, &OnTimer);
    }
    ~TableDialogAnswerer()
    {
        ::KillTimer(nullptr, m_nTimer);
        s_pThis = nullptr;
    }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        for (int i = 0; s_pThis != nullptr && i < CBaseWnd::GetLiveWindowCount(); ++i)
        {
            auto* pDialog = dynamic_cast<CTablePropertiesDlg*>(CBaseWnd::GetLiveWindow(i));
            if (pDialog != nullptr && pDialog->GetSafeHwnd() != nullptr && pDialog->IsWindowVisible() &&
                pDialog->GetSafeHwnd() != s_pThis->m_hAnswered)
            {
                s_pThis->m_hAnswered = pDialog->GetSafeHwnd();
                ++s_pThis->m_host.m_nDialogs;
                pDialog->PostMessage(WM_COMMAND, s_pThis->m_host.m_nAnswer, 0);
            }
        }
    }

    ObjectsHost& m_host;
    UINT_PTR m_nTimer = 0;
    HWND m_hAnswered = nullptr;
    static inline TableDialogAnswerer* s_pThis = nullptr;
};

inline CChunkedBuffer* MakeContent(const char* pszText)
{
    auto* pData = new CChunkedBuffer();
    pData->AppendBlock(pszText, static_cast<UINT32>(strlen(pszText)));
    return pData;
}

// A file attachment holding the text, at a character position.
inline CRichTextAttachment FileObject(LPCWSTR pszName, const char* pszContent, int nPosition)
{
    CRichTextAttachment object(AttachmentTypeFile);
    object.SetFileData(MakeContent(pszContent), pszName);
    object.SetPosition(nPosition);
    return object;
}

// Editors over a loaded document, with the dialogs answered by the host and
// the message boxes recorded (text, style) instead of shown.
class FxEditObjectsTest : public FxEditTest
{
protected:
    void SetUp() override
    {
        FxEditTest::SetUp();
        // Published after the skin's host, so the editor asks this one.
        m_pObjectsHost = std::make_unique<ObjectsHost>();
        m_pTableAnswerer = std::make_unique<TableDialogAnswerer>(*m_pObjectsHost);
        s_pBoxes = &m_boxes;
        SetAppMessageBoxHook(&FxEditObjectsTest::RecordBox);
    }
    void TearDown() override
    {
        SetAppMessageBoxHook(nullptr);
        s_pBoxes = nullptr;
        s_nBoxAnswer = IDOK;
        m_pTableAnswerer.reset();
        FxEditTest::TearDown();
        m_pObjectsHost.reset();
    }

    CFxEdit* MakeLoadedEditor(const std::vector<std::wstring>& texts, EditPosition caret, int nMode = FxEditModeRich)
    {
        CFxEdit* pEdit = MakeEditor(nMode);
        if (pEdit == nullptr)
        {
            return nullptr;
        }
        CRichTextDocument document;
        for (const std::wstring& text : texts)
        {
            CRichTextLine line;
            line.SetPlainText(text.c_str(), static_cast<int>(text.size()));
            document.InsertLine(line);
        }
        pEdit->LoadDocument(document, 0, caret.paragraph, caret.position, caret.paragraph, caret.position, nullptr);
        return pEdit;
    }

    // The stored form of the editor's document.
    static doctest::Bytes StoreOf(CFxEdit& edit)
    {
        CRichTextDocument document;
        EXPECT_TRUE(edit.SaveDocument(document, nullptr));
        return doctest::StoreDocument(document);
    }

    // Paragraph texts with each object written as "[kind details]".
    static std::vector<std::wstring> Describe(CFxEdit& edit)
    {
        std::vector<std::wstring> texts;
        for (int i = 0; i < edit.GetParagraphCount(); ++i)
        {
            const CRichTextLine& line = edit.GetParagraph(i);
            std::wstring text;
            for (int k = 0; k < line.GetLength(); ++k)
            {
                const CRichTextAttachment* pObject =
                    line.GetText()[k] == ObjectCharacter ? line.GetAttachmentAt(k) : nullptr;
                text += pObject != nullptr ? DescribeObject(*pObject) : std::wstring(1, line.GetText()[k]);
            }
            texts.push_back(text);
        }
        return texts;
    }

    // Pictures are kept as PNG files once drawn: described by their picture.
    static std::wstring DescribeObject(const CRichTextAttachment& object)
    {
        if (object.GetType() == AttachmentTypeImage || const_cast<CRichTextAttachment&>(object).GetImage() != nullptr)
        {
            return L"[image " + std::to_wstring(object.GetWidth()) + L"x" + std::to_wstring(object.GetHeight()) + L"]";
        }
        switch (object.GetType())
        {
        case AttachmentTypeCheckBox:
            return L"[check " + std::to_wstring(object.GetCheckState()) + L"]";
        case AttachmentTypeFile:
            return L"[file " + std::wstring(object.GetFileName().GetString()) + L" " +
                   std::to_wstring(object.GetFileSize()) + L"]";
        case AttachmentTypeAlarm:
            return L"[alarm " + std::to_wstring(object.GetAlarm()->m_nNumber) + L"]";
        default:
            break;
        }
        return L"[other]";
    }

    static int RecordBox(const CString& strText, UINT nStyle, const CString&)
    {
        if (s_pBoxes != nullptr)
        {
            s_pBoxes->emplace_back(strText, nStyle);
        }
        return s_nBoxAnswer;
    }

    std::unique_ptr<ObjectsHost> m_pObjectsHost;
    std::unique_ptr<TableDialogAnswerer> m_pTableAnswerer;
    ObjectsHost& Host() { return *m_pObjectsHost; }
    std::vector<std::pair<CString, UINT>> m_boxes;
    static inline std::vector<std::pair<CString, UINT>>* s_pBoxes = nullptr;
    // What the recorded boxes answer.
    static inline int s_nBoxAnswer = IDOK;
};

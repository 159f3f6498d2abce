// Link clicks: following, editing and removing the link under a point.
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/Language.h"
#include "Shared/core/Launcher.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/core/SortedStrings.h"
#include "Shared/editor/controller/ExecutableFiles.h"
#include "Shared/editor/controller/LinkTargets.h"
#include "Shared/themes/UISound.h"

namespace
{
const int kSoundIntervalMs = 170;
} // namespace

// True means the point lies on a link area, even when the link is empty or the user declines to
// open it; no area or an exception gives false.
bool CFxEdit::FollowLink(POINT ptClient)
{
    try
    {
        const LinkArea* pArea = FindLinkArea(ptClient);
        if (pArea == nullptr)
        {
            return false;
        }
        const CString strLink = m_layout.GetParagraph(pArea->paragraph).GetLinkAt(pArea->textIndex);
        if (!strLink.IsEmpty())
        {
            OpenLinkTarget(strLink);
        }
        return true;
    }
    catch (...)
    {
        return false;
    }
}

// Links come with pasted text: only what cannot surprise opens at once.
bool CFxEdit::OpenLinkTarget(const CString& strTarget)
{
    CAppConnector* pHost = GetAppConnector();
    // Internal links and phone numbers need the connector and fail without it, while web links
    // open without a question. The other kinds leave the switch and reach the questions below.
    switch (ClassifyLinkTarget(strTarget))
    {
    case LinkTargetInternal:
        if (pHost == nullptr)
        {
            LogAssertion(L"Connector pointer is null [E1]", L"FxEdit", __LINE__);
            return false;
        }
        pHost->OpenInternalLink(strTarget);
        return true;
    case LinkTargetPhone:
        return pHost != nullptr && pHost->DialPhoneNumber(m_hWnd, strTarget, CString());
    case LinkTargetWeb:
        OpenLink(strTarget, m_hWnd);
        return true;
    default:
        break;
    }
    // The executable check comes before the general question, so the user is asked with the
    // program's name and not only with the bare target.
    const CString strProgram = GetExecutableLinkFileName(strTarget);
    if (!strProgram.IsEmpty())
    {
        if (!ConfirmOpenExecutable(strProgram, strTarget))
        {
            return false;
        }
        OpenLink(strTarget, m_hWnd);
        return true;
    }
    const CString strQuestion = LocalText(L"EDITCTL_OPEN_LINK_CONFIRM") + L"\n\n" + strTarget;
    if (AppMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION, CString(), m_pLanguage) != IDYES)
    {
        return false;
    }
    OpenLink(strTarget, m_hWnd);
    return true;
}

// Selects the whole link under the point and hands over to EditHyperlink, which finds the link
// again from the selection's start. Once an area is hit the result is true, even if the edit is
// refused or throws.
bool CFxEdit::EditLinkAt(POINT ptClient)
{
    if (m_nMode != FxEditModeRich)
    {
        return false;
    }
    const LinkArea* pArea = FindLinkArea(ptClient);
    if (pArea == nullptr)
    {
        return false;
    }
    try
    {
        const int nParagraph = pArea->paragraph;
        CEditorParagraph& paragraph = m_layout.GetParagraph(nParagraph);
        int nFirst = pArea->textIndex;
        int nLast = pArea->textIndex;
        paragraph.GetLinkAt(pArea->textIndex, nullptr, &nFirst, &nLast);
        // nLast is the link's last character and the caret belongs behind it, hence the extra one:
        // a link on text indexes 5 to 9 is selected from the caret place of 5 to that of 10.
        m_anchor = EditPosition(nParagraph, paragraph.TextIndexToCaret(nFirst));
        m_caret = EditPosition(nParagraph, paragraph.TextIndexToCaret(nLast + 1));
        Relayout(nParagraph, nParagraph, false, false);
        ScrollToCaret(true, nullptr);
        EditHyperlink();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::EditLinkAt");
    }
    return true;
}

bool CFxEdit::RemoveLinkAt(POINT ptClient)
{
    const LinkArea* pArea = FindLinkArea(ptClient);
    if (pArea == nullptr)
    {
        return false;
    }
    try
    {
        const int nParagraph = pArea->paragraph;
        CEditorParagraph& paragraph = m_layout.GetParagraph(nParagraph);
        CString strTarget;
        // A target stored in the character format marks a link that was set on the text; without
        // one the link comes from URL detection and takes the other branch.
        paragraph.GetFormatAt(pArea->textIndex, nullptr, nullptr, nullptr, nullptr, nullptr, &strTarget);
        if (!strTarget.IsEmpty())
        {
            // The copy has to be taken before the link goes, because CommitParagraphChange gets it
            // as the earlier state.
            const CRichTextLine before(paragraph);
            paragraph.RemoveLinkAt(pArea->textIndex);
            CommitParagraphChange(nParagraph, before, L"EDITCTL_UNDO_FONT_FORMATTING");
        }
        else
        {
            CString strVisible;
            paragraph.GetLinkAt(pArea->textIndex, &strVisible, nullptr, nullptr);
            CPrefsBase* pPrefs = GetPrefs();
            if (!strVisible.IsEmpty() && pPrefs != nullptr)
            {
                // The visible text must be on the list before DetectUrls runs, or the same URL
                // would be found again. This branch records no undo step.
                InsertSortedString(pPrefs->m_falsePositiveURLs, strVisible, true);
            }
            paragraph.DetectUrls();
            paragraph.ResetLayout();
            Relayout(nParagraph, nParagraph, false, false);
        }
        RepaintNow();
        NotifyModified(false, false);
        PlayUISound(L"Select", 0, kSoundIntervalMs);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::RemoveLinkAt");
    }
    return true;
}

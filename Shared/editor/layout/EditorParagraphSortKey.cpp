/*
 * Builds the text by which a paragraph is sorted. GetSortKey returns plain text unchanged;
 * otherwise it copies the text piece by piece and puts the result of ObjectSortText in place of
 * each object character. An "x", a ticked check box and a "y" give "xC 1 y".
 */
#include "EditorParagraph.h"

#include "Shared/document/RichTextAttachment.h"
#include "Shared/framework/COleDateTime.h"
#include "Shared/tree/AlarmInfo.h"

namespace
{
// The letters put objects of one kind together and in kind order.
CString ObjectSortText(const CRichTextAttachment* pObject)
{
    if (pObject == nullptr)
    {
        return CString();
    }
    switch (pObject->GetType())
    {
    case AttachmentTypeFile:
        return L"A" + pObject->GetFileName() + L" ";
    case AttachmentTypeImage:
        return L"B" + pObject->GetFileName() + L" ";
    case AttachmentTypeCheckBox:
        return pObject->GetCheckState() == 1 ? CString(L"C 1 ") : CString(L"C 0 ");
    case AttachmentTypeAlarm:
    {
        const CAlarmInfo* pAlarm = pObject->GetAlarm();
        if (pAlarm == nullptr)
        {
            return CString();
        }
        // Fixed-width numbers set off by blanks compare as dates do.
        const COleDateTime start(static_cast<DATE>(pAlarm->m_nStartDay) + pAlarm->m_dTimeOfDay);
        CString strText;
        pAlarm->GetDisplayText(strText, static_cast<LPCWSTR>(nullptr));
        return L"D" + start.Format(L" %Y %m %d %H %M ") + strText + L" ";
    }
    default:
        // Objects of other types add nothing to the key, but their placeholder is still dropped.
        return CString();
    }
}
} // namespace

CString CEditorParagraph::GetSortKey() const
{
    const CString& strText = GetText();
    if (strText.Find(ObjectCharacter) < 0)
    {
        return strText;
    }
    CString strKey;
    int nCopied = 0;
    for (int i = 0; i < strText.GetLength(); ++i)
    {
        if (strText[i] != ObjectCharacter)
        {
            continue;
        }
        strKey += strText.Mid(nCopied, i - nCopied);
        strKey += ObjectSortText(GetAttachmentAt(i));
        // Continue after the object, so that its placeholder is not copied.
        nCopied = i + 1;
    }
    strKey += strText.Mid(nCopied);
    return strKey;
}

#pragma once

#include "Shared/core/AppEvents.h"
#include "Shared/core/Color.h"
#include "Shared/core/OwnedControls.h"
#include "Shared/core/RecordId.h"
#include "Shared/editor/controller/UndoStack.h"
#include "Shared/editor/layout/EditorLayout.h"
#include "Shared/editor/layout/FontCacheMeasure.h"
#include "Shared/editor/view/LinkArea.h"
#include "Shared/editor/win32/FxEditDataSource.h"
#include "Shared/editor/win32/FxEditDropTarget.h"
#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CArray.h"
#include "Shared/framework/CWnd.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

class CBufferedPaintDC;
class CAlarmInfoArray;
class CChunkedBuffer;
class CDibImage;
class CRichTextAttachment;
class CRichTextLine;
class CDC;
class CIntArray;
class CTableStructure;
struct PaintSelection;
class CFontCache;
class CInstalledFontList;
class CLanguage;
class CRichTextDocument;
class CRichTextAttachment;
class CRichTextFormattingBlock;
class CRichTextLine;
class CSkin;
class CSColorMenu;
class CSMenu;
class CSScrollBar;
class CSToolBar;
class CSToolTips;
class CToolbarPrefs;

// Background colours of SetBackgroundMode.
enum FxEditBackground
{
    FxEditBackEditor = 0,
    FxEditBackView = 1,
    FxEditBackWindow = 2
};

// The program's own text window: the note editor (mode 0) and the text and
// number fields of dialogs (modes 1 to 4). The text and its layout live in a
// CEditorLayout; this class adds the window, the view rectangle in client
// coordinates, scrolling, painting and the caret. Client coordinates are the
// window's; document y = client y - view top + scroll position, document
// x = client x - view left (+ the horizontal offset of the single-line modes).
// Notifications go to the owner window, else the parent, with the editor as
// wParam (UWM_EDITOR_MODIFIED, _AUTOHEIGHT, _STRUCTURE, _CARET_MOVED).
class CFxEdit : public CWnd, public CAppEventSink
{
    DECLARE_DYNAMIC(CFxEdit)
    DECLARE_MESSAGE_MAP()

public:
    static const UINT_PTR kImeTimer = 2;
    static const UINT_PTR kFlashTimer = 3;
    static const UINT kFlashPeriodMs = 35;
    static const DWORD kFlashDurationMs = 200;

    explicit CFxEdit(CLanguage* pLanguage);
    ~CFxEdit() override;

    // Creation; a failure leaves the window missing.
    using CWnd::Create;
    BOOL Create(CWnd* pParent, int nMode, bool bFramed, bool bShow, bool bFormatBar);

    // ---- content (controller) ----
    void SetText(const CString& strText, bool bCaretToEnd);
    void GetText(CString& strOut) const;
    void SetNumber(int nValue);
    void GetNumber(int* pOut) const;
    int GetTextLength() const;
    bool IsEmpty() const;
    void Clear();
    // All or nothing: on failure the editor is empty and unmodified and the
    // result is false.
    bool LoadDocument(const CRichTextDocument& document, LONGLONG nScroll, int nAnchorParagraph, int nAnchorIndex,
                      int nCaretParagraph, int nCaretIndex, const CUndoStack* pUndo);
    // doc is replaced only when every paragraph was copied; false otherwise.
    bool SaveDocument(CRichTextDocument& document, CUndoStack* pUndoOut);
    void GetViewState(LONGLONG* pScroll, int* pAnchorParagraph, int* pAnchorIndex, int* pCaretParagraph,
                      int* pCaretIndex) const;
    void SetItemIdentity(const CString& strName, const CRecordId& id);
    // Replaces the selection with text; one undo step in a non-empty editor.
    void InsertText(const CString& strText, bool bInteractive, bool bSound);

    // ---- selection ----
    void SelectAll();
    void SelectParagraph();
    void SetSelection(int nStart, int nEnd);
    void GetSelectionRange(EditPosition* pStart, EditPosition* pEnd, bool* pCells, bool bExtendToCells);
    EditPosition GetAnchor() const { return m_anchor; }
    EditPosition GetCaret() const { return m_caret; }
    void SetCaretPosition(const EditPosition& anchor, const EditPosition& caret);

    // ---- setters used by owners ----
    int IsModified() const { return m_nModified; }
    void SetModified(int nValue);
    void SetBackgroundMode(int nMode);
    void SetReadOnly(bool bReadOnly);
    bool IsReadOnly() const { return m_bReadOnly; }
    void Lock();
    bool IsLocked() const { return m_bPassword; }
    void SetUnfocusedSelectionMode();
    void EnableCaretNotify();
    void EnableSearchHighlight() { m_bSearchHighlightAllowed = true; }
    // Whether the hit marks kept in the paragraphs' formats are drawn; the
    // find commands set it when they mark hits and clear it with them.
    void SetSearchMarksShown(bool bShown);
    bool AreSearchMarksShown() const { return m_bSearchMarks; }
    void SetMargin(int nPixels);
    int GetRequiredHeight();
    bool CanUndo(CString* pLabel) const { return m_undo.CanUndo(pLabel); }
    bool CanRedo(CString* pLabel) const { return m_undo.CanRedo(pLabel); }
    CUndoStack& GetUndoStack() { return m_undo; }
    int GetMode() const { return m_nMode; }
    bool m_bTabsAllowed;

    // ---- notifications ----
    void NotifyModified(bool bScroll, bool bKeepPendingFormat);
    void NotifyStructureChanged();
    void NotifyCaretMoved();

    // ---- view: relayout, scrolling, view rectangle ----
    void Relayout(int nFirst, int nLast, bool bForceScrollBar, bool bCaretFlag);
    void UpdateScrollBar();
    void RecalcViewRect();
    void MeasureFixedMetrics();
    void ScrollToCaret(bool bRedraw, const EditPosition* pPosition);
    // The bar position that shows the position's line with its margin;
    // false when the line is wholly in view or there is no visible bar.
    bool GetCaretScrollTarget(const EditPosition& pos, LONGLONG* pTarget);
    void ScrollCaretIntoView() { ScrollToCaret(true, nullptr); }
    void ShowDropCaret(POINT ptClient);
    void HideDropCaret();
    const RECT& GetViewRect() const { return m_viewRect; }
    const RECT& GetHistoryButtonRect() const { return m_historyRect; }
    LONGLONG GetScrollPos() const;
    INT64 GetScrollMax() const;
    int GetHorizontalOffset() const { return m_nHorizontalOffset; }
    CSScrollBar* GetScrollBar() const { return m_pScrollBar; }

    // ---- geometry in client coordinates ----
    RECT GetParagraphRect(int nParagraph, bool bInset, bool bUseRecorded = true) const;
    int GetParagraphTop(int nParagraph, bool bInClient);
    bool ParagraphFromY(int x, LONGLONG y, int* pParagraph, int* pLine, LONGLONG* pLineTop);
    EditPosition HitTest(POINT ptClient, bool bStrict);
    POINT GetCaretPoint(const EditPosition& pos, int* pHeight, LOGFONTW* pFont);
    EditPosition MovePositionVisually(const EditPosition& from, int nDirection, int nStep);
    int GetDocumentHeight();
    int GetTotalLineCount() const { return m_layout.GetTotalLineCount(); }
    CellAddress GetCellAddress(int nParagraph, bool bToMergeMaster, bool bUseLayout) const;
    // Column border of a table under a client point; false when none.
    bool HitColumnBorder(POINT ptClient, int* pTable, int* pColumn);

    // ---- painting and caret ----
    void GetBackgroundColor(CColor& out) const;
    void UpdateCaret(bool bWithFont, bool bKeepPendingFormat);
    bool IsCaretShown() const { return m_bCaretShown; }
    void StartCaretFlash();
    void StopCaretFlash();
    bool IsFlashRunning() const { return m_nFlashTimer != 0; }
    // The flash frame at this moment, in client coordinates; pPercent gets
    // how far (0-100) it has shrunk towards the caret.
    RECT GetCaretFlashRect(int* pPercent) const;
    const std::vector<LinkArea>& GetLinkAreas() const { return m_linkAreas; }
    // Milliseconds of the last paint: drawing into the back buffer and
    // copying it to the window.
    struct PaintTimes
    {
        double drawMs = 0.0;
        double copyMs = 0.0;
    };
    const PaintTimes& GetLastPaintTimes() const { return m_lastPaint; }
    // The bitmap kept between paints (null before the first one).
    HGDIOBJ GetBackBufferHandle() const { return m_backBuffer.GetSafeHandle(); }

    // ---- layout access ----
    CEditorLayout& GetLayout() { return m_layout; }
    int GetParagraphCount() const { return m_layout.GetParagraphCount(); }
    CEditorParagraph& GetParagraph(int nIndex) { return m_layout.GetParagraph(nIndex); }
    CTableManager& GetTables() { return m_layout.GetTables(); }
    CFontCache* GetFontCache() const { return m_pFontCache; }
    CLanguage* GetLanguage() const { return m_pLanguage; }

    // Clock of the caret flash and of the scroll bar's animation, and whether
    // the flash preference is on; null puts GetTickCount and the preference
    // back (tests inject both).
    using TickSource = DWORD (*)();
    using FlashPreference = bool (*)();
    static void SetTickSource(TickSource pfnTicks);
    static void SetFlashPreference(FlashPreference pfnFlash);


    // ---- undo and deleting (operations) ----
    // Refused (false) when read-only or when there is nothing to undo/redo.
    bool Undo();
    bool Redo();
    // Removes the selected content as one undo step (see FxEditDelete.cpp).
    // pTracked (may be null) is moved along with the text.
    void DeleteSelection(bool bRedraw, bool bNotify, EditPosition* pTracked, bool bDeleteEmptyRow);
    // The format chosen with an empty selection, for the next text typed at
    // the anchor. Arguments may be null (left as they are). 1 done, 0 failed.
    int SetPendingFormat(const LOGFONTW* pFont, const COLORREF* pTextColor, const COLORREF* pBackColor);
    // Applies the pending format to nCount characters of line from
    // nPosition (a text index) when bForce or (nParagraph, nPosition) is the
    // pending position.
    void ApplyPendingFormat(CRichTextLine& line, int nParagraph, int nPosition, int nCount, bool bForce);
    void DropPendingFormat();
    bool HasPendingFormat() const { return m_pPendingBlock != nullptr; }
    // Typing moves the pending position along with the caret, so that the
    // next UpdateCaret keeps the block.
    void MovePendingFormat(const EditPosition& position) { m_pendingPosition = position; }
    // True when the selection does not lie in one table, or when the
    // paragraph's cell lies in the selected cell rectangle (then
    // *pCellLineCount, when given, gets that cell's paragraph count).
    bool IsParagraphInSelectedCells(int nParagraph, int* pCellLineCount);
    // Paragraph edits without undo records or table updates, for replaying
    // history; each throws CInvalidArgException for an index outside the
    // paragraphs (insertion: 0 to the count) and leaves the touched
    // paragraphs to be laid out again.
    void ReplaceParagraphLine(int nIndex, const CRichTextLine& line);
    void InsertParagraphLine(int nIndex, const CRichTextLine& line);
    void RemoveParagraphLine(int nIndex);
    void SwapParagraphLines(int nIndex, int nOtherIndex);
    // Anchor and caret as text offsets (not caret indexes).
    UndoSelection GetTextSelection() const;
    // Sets anchor and caret from text offsets, clamped into the text; their
    // paragraphs are left to be laid out, which turns the offsets into caret
    // indexes.
    void RestoreTextSelection(const UndoSelection& selection);
    // Empties the cached table row heights and paragraph tops.
    void ResetTableColumnLayout() { m_layout.InvalidateCaches(); }
    // ---- end of undo and deleting ----

    // ---- keys and typing (operations) ----
    // Key and character messages before translation: WM_CHAR to OnChar,
    // key downs to OnKeyDown.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // 1 when the key was handled; 0 lets it go on to the parent windows.
    virtual int OnKeyDown(UINT nVirtKey, LPARAM lKeyData);
    // 1 when the character was taken, 0 when refused. A high surrogate is
    // taken and held until its low half arrives.
    virtual int OnChar(UINT nChar);
    // One leading Tab more (or less) in every selected paragraph; true when
    // anything changed.
    bool IndentParagraphs(bool bOutdent);
    void Indent();
    void Outdent();
    // Whether an input-method composition is open (its repaint timer runs).
    bool IsComposing() const { return m_nImeTimer != 0; }
    // ---- end of keys and typing ----

    // ---- insertion, paste and clipboard (operations) ----
    // Replaces the selection with the fragment (not taken over); false when
    // it holds no text.
    bool InsertFragment(const CRichTextDocument& fragment);
    // Readers of clipboard and drop bytes: the program's own archive, RTF and
    // "HTML Format" (read as clipboard content: no local or network
    // references). False when nothing could be read or inserted.
    bool PasteRichTextData(const BYTE* pData, size_t nSize);
    bool PasteRtfData(const BYTE* pData, size_t nSize);
    bool PasteHtmlData(const BYTE* pData, size_t nSize);
    static bool IsPasteFormatAvailable(bool bRich);
    bool CanPaste() const;
    // nFormat 0 takes the best format the clipboard holds.
    void Paste(UINT nFormat);
    void PasteSpecial();
    // Texts of paragraphs 0 to nLast joined by CR LF (objects stay U+0014);
    // the first argument is not used.
    const CString& GetParagraphsText(int nUnused, int nLast, CString& strOut) const;
    // The selection as a document: line parts, whole lines and the tables or
    // table parts it covers. nMaxChars above 0 stops after the line that
    // reaches it (no tables then); bPlain copies no objects.
    void CopySelectionToFragment(CRichTextDocument& fragment, int nMaxChars, bool bPlain);
    void GetSelectedText(CString& strOut, int nMaxChars);
    // Clipboard blocks (GMEM_MOVEABLE); null when empty or out of memory.
    // The selection's plain text (GetSelectedText) as CF_TEXT and CF_UNICODETEXT.
    static HGLOBAL RenderClipText(const CString& strText);
    static HGLOBAL RenderClipUnicodeText(const CString& strText);
    HGLOBAL RenderClipHtml(const CRichTextDocument& fragment);
    HGLOBAL RenderClipRtf(const CRichTextDocument& fragment);
    HGLOBAL RenderClipNative(const CRichTextDocument& fragment);
    HGLOBAL RenderClipDib(const CRichTextDocument& fragment);
    bool CanCopy() const;
    bool CanCut() const;
    // True when the selection's text reached the clipboard.
    bool Copy();
    void Cut();
    void CollectAlarms(CAlarmInfoArray& alarms) const;
    void CollectAlarmNumbers(CIntArray& numbers) const;
    // Set by the host for a note in a password-protected folder: copies
    // write no picture or attachment files.
    void SetProtectedNote(bool bProtected) { m_bProtectedNote = bProtected; }
    bool IsProtectedNote() const { return m_bProtectedNote; }
    // ---- end of insertion, paste and clipboard ----

    // ---- table commands (operations) ----
    // Grid commands on the table under the selection; each is one undo step
    // and keeps the paragraphs and the grid in step (a failure undoes what
    // the step recorded).
    void InsertTableRow(bool bBelow);
    void InsertTableColumn(bool bRight);
    void MergeCells();
    void SplitCells();
    void CellProperties();
    // The rectangle of the anchor's and caret's cells grown over every merged
    // block it touches; false when they are not in one table.
    bool GetSelectedCellRect(int* pTable, int* pFirstColumn, int* pFirstRow, int* pLastColumn, int* pLastRow);
    // That rectangle when it holds a merged cell.
    bool GetMergedCellsInSelection(int* pTable, int* pFirstColumn, int* pFirstRow, int* pLastColumn,
                                   int* pLastRow);
    // Sorting the selected paragraphs or table rows as one undo step.
    bool CanSort();
    void SortLines(bool bDescending);
    void SortTableRows(int nTable, int nFirstRow, int nLastRow, int nColumn, bool bDescending);
    // Test seam: called after every paragraph change of a table or sort
    // command with a running count; a throw stands for a failing step.
    using TableStepProbe = void (*)(int nChange);
    static void SetTableStepProbe(TableStepProbe pfnProbe);
    // ---- end of table commands ----

    // ---- mouse, links and focus (operations) ----
    // Context menu at a client point (also the context-menu key, at the caret).
    void ShowContextMenu(POINT ptClient);
    void FillContextMenu(bool bFileItems, bool bImageItem, const CellAddress& startCell, const CellAddress& endCell,
                         bool bLinkItem);
    // The insert items of the context menu and of the main window's Insert menu.
    static void AppendInsertMenuItems(CSMenu* pMenu, CFxEdit* pEditor, CLanguage* pLanguage);
    // The language's text of a key; the key itself without a language.
    static CString LocalText(CLanguage* pLanguage, LPCWSTR pszKey);
    void ShowHistoryMenu();
    CSMenu* GetContextMenu() const { return m_pContextMenu; }
    // Which resize handles of the selected image lie under the client point.
    bool HitImageHandle(POINT pt, bool* pTop, bool* pBottom, bool* pLeft, bool* pRight, bool* pCorner) const;
    bool IsImageSelectionShown() const { return m_bImageShown; }
    const RECT& GetSelectedImageRect() const { return m_imageStartRect; }
    bool IsColumnDragActive() const { return m_columnDrag.active; }
    // Ends a left-button operation (button up, focus loss, disabling).
    void EndMouseOperation();
    // Each takes a client point and returns whether it lay in a link area.
    bool FollowLink(POINT ptClient);
    bool EditLinkAt(POINT ptClient);
    bool RemoveLinkAt(POINT ptClient);
    // Selects the object whose alarm has that number; false when none.
    bool SelectObjectById(int nId);
    // ---- end of mouse, links and focus ----

    // ---- objects, attachments and drag and drop (operations) ----
    // Objects go in at the caret as one undo step; all but the stamps only
    // in the rich-text mode. The callers of InsertImage and
    // InsertAttachmentData test read-only and locked; those two take over
    // what they are given, also when they insert nothing.
    bool ImportAttachmentFile(const CString& strPath);
    bool InsertAttachmentData(const CString& strFileName, CChunkedBuffer* pData);
    bool InsertImage(CDibImage* pImage);
    bool InsertFileLink(const CString& strPath);
    void InsertCheckBox();
    void InsertAlarm();
    bool CanInsertTable();
    void InsertTable();
    void InsertDateStamp();
    void InsertTimeStamp();
    void InsertDateTimeStamp(const CString& strSuffix);
    void EditHyperlink();
    // The file attachment right at the caret (empty selection), else null.
    CRichTextAttachment* GetAttachmentAtCaret();
    // Temporary copies of opened attachments are overwritten before deletion.
    void SetWipeTemporaryFiles(bool bWipe);
    void OpenAttachment();
    void SaveObjectAs();
    void RestoreImageSize();
    // Inserts dropped data (a global block of the format) at the client
    // point; false for a format it does not take and for a drop onto the
    // dragged selection itself.
    bool OnDrop(HGLOBAL hData, DROPEFFECT dropEffect, POINT ptClient, UINT nFormat);
    // After a move by drag and drop to another place.
    void DeleteDraggedSelection();
    CFxEditDataSource& GetDataSource() { return m_dataSource; }
    CFxEditDropTarget& GetDropTarget() { return m_dropTarget; }
    // The document InsertFileLink inserts: the link and its display text read
    // from escaped HTML in the converters' clipboard mode; false when the
    // converter read nothing.
    static bool BuildFileLinkDocument(const CString& strLink, const CString& strName, CRichTextDocument& document);
    // The texts of the stamps: the date in the short or long system form,
    // the time with or without minutes at a full hour, by the preferences.
    CString FormatStampDate() const;
    CString FormatStampTime() const;
    // ---- end of objects, attachments and drag and drop ----

    // ---- find, painter and spelling (operations) ----
    // The remembered search text (preferences) is not empty.
    static bool HasSearchText();
    bool CanFindNext() const { return HasSearchText(); }
    // Searches from the selection's start, wrapping once (forwards a hit at
    // a selection's start is passed over, one at a bare caret is taken);
    // "?" in the text matches one character that is not white space, and
    // reminder objects whose description holds the text are hits. With
    // bSelect the hit is selected, else only scrolled into view. pText may
    // not be null.
    bool FindText(const CString* pText, bool bMatchCase, bool bBackwards, bool bSelect);
    // Text index of the first alarm object at or after nStart (at or before
    // it backwards) whose description holds strText; -1 when none.
    int FindInAlarms(const CString& strText, int nParagraph, int nStart, bool bMatchCase, bool bBackwards);
    bool FindNext();
    bool FindPrevious();
    // Each replacement is one undo step; returns how many were made.
    int ReplaceAll(const CString& strFind, const CString& strReplace, bool bMatchCase, bool bAll, bool bInSelection);
    bool HighlightSearchHits();
    bool ClearSearchHits();
    void OnFind();
    void OnReplace();
    bool GetSearchInInternetMenuText(CString* pLabel);
    void SearchInInternet();
    // The search address for a text: the preference's pattern with the text
    // percent-encoded as UTF-8, else the default engine's.
    static CString BuildSearchUrl(const CString& strText);
    void PickUpFormat();
    void ApplyPickedFormat();
    void MoveParagraph(bool bUp);
    void SpellCheck();
    // The next word to check at or after (paragraph, start): its first and
    // last text index; false at the end of the text.
    bool NextSpellWord(int& nParagraph, int& nStart, int& nEnd);
    // ---- end of find, painter and spelling ----

    // ---- format commands and format bar (operations) ----
    // Creates the format bar and its four popups once (rich mode only), then
    // applies the editor toolbar's button set to it every time.
    void CreateFormatBar();
    void ShowFormatBar(bool bShown);
    CSToolBar* GetFormatBar() const { return m_pFormatBar; }
    CSColorMenu* GetTextColorMenu() const { return m_pTextColorMenu; }
    CSColorMenu* GetBackColorMenu() const { return m_pBackColorMenu; }
    CSMenu* GetFontNameMenu() const { return m_pFontNameMenu; }
    CSMenu* GetFontSizeMenu() const { return m_pFontSizeMenu; }
    // The drop-down list of earlier entries: one item per entry, command id
    // index + 1; an empty list removes the menu and the history button.
    void SetHistory(const CStringArray& entries);
    const CStringArray& GetHistory() const { return m_history; }
    CSMenu* GetHistoryMenu() const { return m_pHistoryMenu; }
    // Puts the text in front of entries (once, at most 25 entries) when the
    // editor holds a modified, non-empty text.
    void PushHistory(CStringArray& entries);
    // Format bar button ids, also the command numbers of OnFormatCommand.
    enum FormatCommand
    {
        kFormatBold = 1,
        kFormatItalic = 2,
        kFormatUnderline = 3,
        kFormatStrikeOut = 4,
        kFormatGrow = 5,
        kFormatShrink = 6,
        kFormatTextColor = 7,
        kFormatBackColor = 8,
        kFormatPainter = 9,
        kFormatAlignLeft = 10,
        kFormatAlignRight = 11,
        kFormatCenter = 12,
        kFormatDateStamp = 13,
        kFormatTimeStamp = 14,
        kFormatAttachment = 15,
        kFormatImage = 16,
        kFormatBullets = 17,
        kFormatNumbering = 18,
        kFormatSpellCheck = 19,
        kFormatInsertTable = 20,
        kFormatAlarm = 21,
        kFormatFontSize = 22,
        kFormatFontName = 23
    };
    // Runs a format command; pBar is the editor's own bar, or null from the
    // keyboard. 0 when the editor takes no format commands, else 1.
    LRESULT OnFormatCommand(CSToolBar* pBar, int nCommand);
    // Brings the bar's buttons in step with the format at the caret or over
    // the selection; drops a pending format not at the anchor unless kept.
    void UpdateFormatState(bool bKeepPendingFormat);
    // 0 lower, 1 upper, 2 title case of the selection.
    void ChangeCase(int nMode);
    bool IsFormatPainterArmed() const { return m_bFormatPainterArmed; }
    // Guards of MoveParagraph: nothing when read-only or masked.
    void MoveParagraphUp();
    void MoveParagraphDown();
    void DisarmFormatPainter() { m_bFormatPainterArmed = false; }
    // ---- end of format commands and format bar ----

    bool OnAppEvent(const CAppEvent& event) override;

    CFxEdit(const CFxEdit&) = delete;
    CFxEdit& operator=(const CFxEdit&) = delete;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnTimer(UINT_PTR nIDEvent);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    void OnEnable(BOOL bEnable);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    LRESULT OnScrollBarScrolled(WPARAM wParam, LPARAM lParam);
    LRESULT OnPopupClosed(WPARAM wParam, LPARAM lParam);
    LRESULT OnEditorQuery(WPARAM wParam, LPARAM lParam);

    // ---- undo and deleting (handlers) ----
    // ---- end of undo and deleting ----

    // ---- keys and typing (handlers) ----
    // Composition messages reach the window procedure without the queue.
    LRESULT OnImeStartComposition(WPARAM wParam, LPARAM lParam);
    LRESULT OnImeComposition(WPARAM wParam, LPARAM lParam);
    LRESULT OnImeEndComposition(WPARAM wParam, LPARAM lParam);
    // ---- end of keys and typing ----

    // ---- insertion, paste and clipboard (handlers) ----
    void OnPaste();
    // ---- end of insertion, paste and clipboard ----

    // ---- table commands (handlers) ----
    LRESULT OnColorChosen(WPARAM wParam, LPARAM lParam);
    LRESULT OnIconPicked(WPARAM wParam, LPARAM lParam);
    LRESULT OnMenuItemChosen(WPARAM wParam, LPARAM lParam);
    void OnTableCommand(UINT nId);
    // ---- end of table commands ----

    // ---- mouse, links and focus (handlers) ----
    void OnMouseMove(UINT nFlags, CPoint point);
    LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnSelectAllCommand();
    // ---- end of mouse, links and focus ----

    // ---- objects, attachments and drag and drop (handlers) ----
    void OnInsertAttachment();
    void OnInsertFileLinks();
    void OnInsertImageFromFile();
    void OnScanImage();
    void OnSelectScanSource();
    void OnInsertCharacter();
    void OnInsertInternalLink();
    void OnInsertHyperlink();
    // ---- end of objects, attachments and drag and drop ----

    // ---- find, painter and spelling (handlers) ----
    // wParam: the find dialog's window.
    LRESULT OnFindNextMessage(WPARAM wParam, LPARAM lParam);
    void OnSearchInInternetCommand() { SearchInInternet(); }
    // ---- end of find, painter and spelling ----

    // ---- format commands and format bar (handlers) ----
    LRESULT OnFormatBarAction(WPARAM wParam, LPARAM lParam);
    // ---- end of format commands and format bar ----

private:
    CWnd* GetNotifyWindow() const;
    void RepaintNow();
    void ResetContent();
    void RestoreSelection(int nAnchorParagraph, int nAnchorIndex, int nCaretParagraph, int nCaretIndex);
    void CheckAutoHeight();
    static CDC* GetMetricsDC(CWnd* pWnd);
    static CDC* GetRelayoutDC(CWnd* pWnd);
    static DWORD Now();
    void DrawCaretFlash(CDC* pDC);
    // An empty band paints the whole client.
    void PaintContent(CBufferedPaintDC* pDC, const RECT& band);
    // Whether this paint may draw only m_paintBand (the buffer holds the
    // rest as the last paint left it).
    bool CanPaintBand(const CBufferedPaintDC& dc) const;
    int GetParagraphPaintHeight(int nParagraph) const;
    // The view, or the part of it a partial paint's clip leaves, and
    // whether a paragraph (its client top given) reaches into it.
    RECT GetPaintArea(CDC* pDC) const;
    bool MeetsPaintArea(int nParagraph, int nTop, const RECT& area) const;
    // Repaints the band (client y from nTop to nBottom) now.
    void RepaintBand(int nTop, int nBottom);
    void DrawHistoryButton(CDC* pDC, COLORREF crText, COLORREF crBack);
    void PaintParagraphs(CDC* pDC, COLORREF crText, COLORREF crBack, COLORREF crSelection, bool bFocused,
                         bool* pImageDrawn);
    void PaintTableCells(CDC* pDC, int nTable, const PaintSelection& selection);
    static bool IsMergeMaster(const CTableStructure& table, int nColumn, int nRow);
    bool OwnsSystemCaret() const;
    // Closes the colour pickers, the format drop-downs and the history menu.
    void ClosePopups();

    // ---- undo and deleting (helpers) ----
    struct DeletionRange;
    bool TakeDeletionRange(bool bDeleteEmptyRow, DeletionRange& range);
    void FindSelectedCells(DeletionRange& range);
    bool IsEmptyRowCell(int nParagraph) const;
    void DropTablesInsideDeletion(DeletionRange& range);
    bool HasAlarmInDeletion(const DeletionRange& range);
    void KeepEndParagraph(DeletionRange& range);
    void ListDeletions(const DeletionRange& range, std::vector<std::pair<int, bool>>& list);
    void ApplyDeletions(DeletionRange& range, const std::vector<std::pair<int, bool>>& list);
    void FinishDeletion(DeletionRange& range);
    void TrackDeletion(const DeletionRange& range, EditPosition& tracked) const;
    bool IsInCellRect(const DeletionRange& range, int nParagraph, int* pCellLineCount) const;
    void DropPendingFormatAwayFromAnchor();
    // ---- end of undo and deleting ----

    // ---- keys and typing (helpers) ----
    struct KeyPress;
    void HandleImeMessage(UINT nMessage);
    void ReadKeyPress(KeyPress& key) const;
    int RunKeyAction(int nAction, KeyPress& key);
    bool RunKeyCode(KeyPress& key);
    void EndKey(KeyPress& key);
    void ShowContextMenuAtCaret();
    void PressFormatBarButton(int nButton);
    void ToggleFormatButton(int nButton);
    bool IsParagraphHorizontalLine(int nParagraph) const;
    bool IsParagraphInTable(int nParagraph) const;
    void MoveEnd(KeyPress& key);
    void MoveHome(KeyPress& key);
    void MoveHorizontally(KeyPress& key);
    void MoveVertically(KeyPress& key);
    void PressTab(KeyPress& key);
    void PressEscape(KeyPress& key);
    void PressEnter(KeyPress& key);
    void PressDeleteKey(KeyPress& key);
    void EndListItem(int p, const CRichTextLine& before, const CRichTextLine& emptyTail);
    void InsertNewParagraph(KeyPress& key, const CRichTextLine& before, const CRichTextLine& head,
                            CRichTextLine& tail, bool bContinueList, bool bNumbered);
    void CopyTypingFormat(const CRichTextLine& before, int t, CRichTextLine& tail) const;
    static int ContinueList(const CRichTextLine& before, bool bWholeLine, CRichTextLine& tail);
    bool IsLoneEmptyCellOfOneColumn(int nParagraph) const;
    void DeleteOneChar(bool bForward);
    bool JoinParagraphs(int nFirst);
    bool IndentParagraph(int p, bool bOutdent, bool bOpen, bool bFirst, bool bLast);
    int TypeCharacters(const CString& strChars);
    // Client y of a paragraph's top and its height, and the top of the
    // block a change of its height moves (its table row, or itself).
    struct TypedExtent
    {
        int nBlockTop = 0;
        int nTop = 0;
        int nHeight = -1;
    };
    TypedExtent GetTypedExtent(int p);
    // After typing in paragraph p (before: its extent before the edit): its
    // relayout, the caret's line brought into view, one repaint of what
    // changed and the modified notification.
    void ShowTypedText(int p, const TypedExtent& before);
    bool ScrollToTypedCaret();
    void CompleteFromHistory();
    int TypeTab();
    int MoveToNextCell();
    bool ReplaceSymbol();
    bool InsertCalculation(const CString& strLine);
    void InsertPlainAtCaret(const CString& strText);
    // ---- end of keys and typing ----

    // ---- insertion, paste and clipboard (helpers) ----
    void InsertIntoParagraphs(const CString& strText, bool bInteractive, bool bSound);
    bool InsertDocumentOrText(const CRichTextDocument& document);
    void AddFragmentTables(const CRichTextDocument& fragment, int nParagraph);
    void AppendFragmentLine(CRichTextDocument& fragment, int nParagraph, int nFrom, int nTo, bool bPlain) const;
    void CopySelectedTables(CRichTextDocument& fragment, int nStart, int nEnd);
    bool PutOnClipboard(std::vector<std::pair<UINT, HGLOBAL>>& blocks);
    int ChooseFirstPasteReader(UINT nFormat) const;
    int PasteDroppedFiles();
    int PasteFileName();
    using ByteReader = bool (CFxEdit::*)(const BYTE*, size_t);
    int PasteByteFormat(UINT nFormat, ByteReader pfnRead, int nOnFailure);
    int PasteNativeFormat();
    int PasteHtmlFormat();
    int PasteRtfFormat();
    int PasteUnicodeText();
    int PasteAnsiText();
    int PasteDib();
    // ---- end of insertion, paste and clipboard ----

    // ---- table commands (helpers) ----
    CellAddress GetTableCellOf(int nParagraph) const { return GetCellAddress(nParagraph, false, false); }
    // Runs a change inside an undo step with the label of the key; when it
    // throws, what the step recorded is undone. False after a failure.
    bool RunRecordedStep(LPCWSTR pszLabelKey, const std::function<void()>& change);
    CString GetStepLabel(LPCWSTR pszKey) const;
    void InsertTableParagraph(int nLine, const CRichTextLine& line);
    void RemoveTableParagraph(int nLine);
    void SwapTableParagraphs(int nFirst, int nSecond);
    void InsertGridCells(int nTable, const CIntArray& lines, int nColumnStep, int nRowStep);
    void InsertRowOrColumn(bool bRow, bool bAfter);
    void FinishGridCommand();
    void ApplyCellProperties(int nTable, const RECT& cells, bool bFrame, COLORREF crFrame, bool bBack,
                             COLORREF crBack);
    void SortParagraphRange(int nStart, int nEnd, const CellAddress& startCell, bool bDescending);
    void RangeForFormat(EditPosition* pStart, EditPosition* pEnd, bool* pCells);
    void FormatRange(LPCWSTR pszLabelKey, const std::function<void(CEditorParagraph&, int, int)>& apply,
                     bool bBackColor, COLORREF crBack);
    void ChooseFont(bool bSize, const CString& strValue);
    void SetPendingFont(bool bSize, const CString& strValue);
    void ChooseHistoryEntry(int nEntry);
    // ---- end of table commands ----

    // ---- mouse, links and focus (helpers) ----
    struct ResizeEdges
    {
        bool top = false;
        bool bottom = false;
        bool left = false;
        bool right = false;
        bool corner = false;
    };
    struct ColumnDragState
    {
        bool active = false;
        int table = -1;
        int column = 0;
        int draggedColumn = 0;
        POINT start = {0, 0};
        POINT current = {0, 0};
    };
    CString LocalText(LPCWSTR pszKey) const { return LocalText(m_pLanguage, pszKey); }
    void UpdateHoverCursor(POINT point);
    HCURSOR CursorForImageEdges(POINT point) const;
    void ButtonDown(UINT nFlags, POINT point, bool bLeftDown);
    bool PressInsideSelection(const EditPosition& hit);
    bool ClickObject(const EditPosition& hit, POINT point, bool bShift);
    void ToggleCheckBox(int nParagraph, int nTextIndex);
    void EditAlarmObject(int nParagraph, int nTextIndex);
    void ButtonUp(POINT point);
    void ReleaseInsideSelection(POINT point);
    void MoveDuringOperation(POINT point);
    void ResizeImageTo(POINT point);
    void FinishImageResize();
    void FinishColumnDrag(POINT point);
    bool SelectWordAt(const EditPosition& hit);
    void SelectTableLine(const EditPosition& hit);
    bool StartColumnDrag(POINT point);
    int DraggedBorderX(const CTableStructure& table) const;
    void PaintMouseMarks(CDC* pDC, bool bImageDrawn);
    void DrawColumnDragMarks(CDC* pDC);
    void DrawColumnDragMarker(CDC* pDC, int x1, int x2, int y);
    CRichTextAttachment* GetSelectedObject(int* pParagraph, int* pTextIndex);
    const LinkArea* FindLinkArea(POINT ptClient) const;
    bool OpenLinkTarget(const CString& strTarget);
    // Asks before a program or script (strName, reached through strLink
    // when not empty) is opened; true for Yes, the default is No.
    bool ConfirmOpenExecutable(const CString& strName, const CString& strLink);
    void CommitParagraphChange(int nParagraph, const CRichTextLine& before, LPCWSTR pszUndoKey,
                               bool bStructure = false);
    bool SelectionHoldsMergedCell(const CellAddress& startCell, const CellAddress& endCell);
    // ---- end of mouse, links and focus ----

    // ---- objects, attachments and drag and drop (helpers) ----
    bool InsertObjectAtCaret(CRichTextAttachment& object, bool bAlarm);
    void InsertObjectInStep(CRichTextAttachment& object, bool bAlarm, int nParagraph, int nIndex);
    void InsertTableInStep(CTableStructure& table, int nParagraph, int nCount);
    void AbandonObjectStep();
    bool CanEditObjects() const;
    // The busy text of loading: "MAIN_WND_STATUS_LOADING", a blank, "MAIN_WND_STATUS_WAIT".
    CString LoadingText() const;
    void ShowObjectError(LPCWSTR pszKey);
    bool InsertTableLines(const CTableStructure& table);
    bool WriteAttachmentFile(const CRichTextAttachment& object, const CString& strPath);
    bool DropFiles(HGLOBAL hData, bool bLinkOnly);
    bool DropObject(HGLOBAL hData, UINT nFormat, bool bLinkOnly);
    void RegisterDropTarget();
    bool InsertLinkFragment(const CString& strLink, const CString& strName);
    void EditHyperlinkOfSelection();
    // ---- end of objects, attachments and drag and drop ----

    // ---- find, painter and spelling (helpers) ----
    // The hit of strText in one paragraph from nPosition (text index) on,
    // forwards or backwards; *pObject tells a reminder hit. -1 when none.
    int FindInParagraph(const CString& strText, int nParagraph, int nPosition, bool bMatchCase, bool bBackwards,
                        bool* pObject);
    void TakeSearchHit(int nParagraph, int nIndex, int nLength, bool bSelect);
    bool FindAgain(bool bBackwards);
    // The first non-empty line of the selected text, for the find dialog.
    CString GetFindDefaultText();
    int ReplaceInParagraph(int nParagraph, int nFrom, int* pEnd, const CString& strFind, const CString& strReplace,
                           bool bMatchCase, bool bAll);
    bool PaintParagraphRange(CRichTextLine& line, int nFrom, int nTo, const CRichTextFormattingBlock& picked);
    void ShowSpellWord(int nParagraph, int nStart, int nEnd);
    int ReplaceSpellWord(int nParagraph, int nStart, int nEnd, const CString& strWord, const CString& strNew);
    // ---- end of find, painter and spelling ----

    // ---- format commands and format bar (helpers) ----
    // The characters the format commands work on: start and end as text
    // indexes (end exclusive), whole cells when cells is set.
    struct FormatSpan
    {
        EditPosition start;
        EditPosition end;
        bool cells = false;
        bool empty = true;
    };
    FormatSpan GetFormatRange();
    // [*pFrom, *pTo] of paragraph nParagraph (inclusive, may be empty);
    // false for a paragraph outside the selected cells.
    bool GetFormatRangeChars(const FormatSpan& range, int nParagraph, int* pFrom, int* pTo);
    void RelayoutFormatRange(const FormatSpan& range);
    void FinishFormatCommand(const FormatSpan& range, bool bChanged, bool bRefresh);
    void GetReferenceFormat(const FormatSpan& range, bool bWithPending, LOGFONTW* pFont, COLORREF* pText,
                            COLORREF* pBack);
    // change(paragraph, copy of its line, from, to) edits the copy and says
    // whether it changed; changed paragraphs (all with bRecordAll) are
    // recorded in one step opened on the first and stored; then the
    // selection (text offsets) is put back. True when a step was recorded.
    using FormatParagraphChange = std::function<bool(int, CRichTextLine&, int, int)>;
    bool ChangeFormatParagraphs(const FormatSpan& range, LPCWSTR pszLabelKey, bool bRecordAll,
                                UndoSelection& selection, const FormatParagraphChange& change);
    void ApplyStyleCommand(int nCommand);
    void ApplySizeCommand(bool bGrow);
    void ApplyAlignment(int nAlignment);
    void ApplyListCommand(int nCommand);
    bool RunInsertCommand(int nCommand);
    void RunPainterCommand();
    void ShowStyleState(const FormatSpan& range, const LOGFONTW& reference);
    void ShowParagraphState(const FormatSpan& range);
    void OpenFormatDropDown(int nCommand);
    void FillFontNameMenu(const CString& strFace);
    void AddFontNameItem(const CInstalledFontList& fonts, const CString& strName, int nId, const CString& strFace);
    void FillFontSizeMenu(int nSize);
    void AddFontSizeItem(int nValue, int nId, int nCurrent);
    void PlaceFormatBar(RECT& view, const RECT& client, int nBorder);
    void PlaceHistoryButton(RECT& view, bool bMirrored);
    void ReapplyFrame();
    // ---- end of format commands and format bar ----

    CLanguage* m_pLanguage;
    CSkin* m_pSkin;
    RECT m_viewRect;
    RECT m_historyRect;
    CEditorLayout m_layout;
    EditPosition m_anchor;
    EditPosition m_caret;
    EditPosition m_dropCaret;
    bool m_bDropCaretShown;
    CString m_strItemName;
    CRecordId m_itemId;
    LONGLONG m_nPendingScroll;
    CSScrollBar* m_pScrollBar;
    CSToolTips* m_pToolTips;
    int m_nHorizontalOffset;
    std::vector<LinkArea> m_linkAreas;
    CUndoStack m_undo;
    int m_nModified;
    CString m_strSavedParagraph;
    bool m_bMouseOperation;
    int m_nLineHeight;
    int m_nBlankWidth;
    int m_nMaskWidth;
    int m_nMargin;
    int m_nMode;
    int m_nMaxAutoHeightLines;
    bool m_bFramed;
    int m_nBackgroundMode;
    bool m_bReadOnly;
    bool m_bPassword;
    bool m_bHideSelectionUnfocused;
    UINT_PTR m_nImeTimer;
    bool m_bSearchHighlightAllowed;
    bool m_bSearchMarks;
    bool m_bCaretShown;
    int m_nCaretHeight;
    POINT m_caretPoint;
    bool m_bCaretNotify;
    EditPosition m_notifiedCaret;
    UINT_PTR m_nFlashTimer;
    DWORD m_dwFlashStart;
    DWORD m_dwFlashEnd;
    bool m_bFlashJustActivated;
    bool m_bInAutoHeight;
    CFontCache* m_pFontCache;
    std::unique_ptr<CFontCacheMeasure> m_pMeasure;
    COwnedControls m_owned;
    CBitmap m_backBuffer;
    PaintTimes m_lastPaint;
    // A band of the client (full width) the next paint may be limited to,
    // empty for the whole; the back buffer the last whole paint filled.
    RECT m_paintBand = {0, 0, 0, 0};
    HGDIOBJ m_hWholeBuffer = nullptr;

    // ---- undo and deleting (state) ----
    struct PendingBlockDeleter
    {
        void operator()(class CRichTextFormattingBlock* pBlock) const;
    };
    EditPosition m_pendingPosition;
    std::unique_ptr<CRichTextFormattingBlock, PendingBlockDeleter> m_pPendingBlock;
    // ---- end of undo and deleting ----

    // ---- keys and typing (state) ----
    wchar_t m_chHighSurrogate = 0; // typed high half waiting for its low half
    // ---- end of keys and typing ----

    // ---- insertion, paste and clipboard (state) ----
    bool m_bProtectedNote = false;
    // ---- end of insertion, paste and clipboard ----

    // ---- table commands (state) ----
    // ---- end of table commands ----

    // ---- mouse, links and focus (state) ----
    bool m_bHover = false;
    bool m_bDragPending = false;
    POINT m_pressPoint = {0, 0};
    bool m_bMoveSelectionBlocked = false;
    HCURSOR m_hLastCursor = nullptr;
    // A selected image drawn with handles by the last paint; its frame at
    // the press, and during a resize the frame that follows the mouse.
    bool m_bImageShown = false;
    bool m_bImageResizing = false;
    RECT m_imageDrawnRect = {0, 0, 0, 0};
    RECT m_imageStartRect = {0, 0, 0, 0};
    RECT m_imageRect = {0, 0, 0, 0};
    ResizeEdges m_resizeEdges;
    ColumnDragState m_columnDrag;
    CSMenu* m_pContextMenu = nullptr;
    // ---- end of mouse, links and focus ----

    // ---- objects, attachments and drag and drop (state) ----
    CFxEditDataSource m_dataSource{this};
    bool m_bWipeTemporaryFiles = false;
    CFxEditDropTarget m_dropTarget{this};
    // ---- end of objects, attachments and drag and drop ----

    // ---- find, painter and spelling (state) ----
    // ---- end of find, painter and spelling ----

    // ---- format commands and format bar (state) ----
    CSToolBar* m_pFormatBar = nullptr; // in m_owned, like the popups below
    CSColorMenu* m_pTextColorMenu = nullptr;
    CSColorMenu* m_pBackColorMenu = nullptr;
    CSMenu* m_pFontNameMenu = nullptr;
    CSMenu* m_pFontSizeMenu = nullptr;
    CSMenu* m_pHistoryMenu = nullptr;
    bool m_bFormatPainterArmed = false; // button 9: the picked format waits
    CStringArray m_history;
    // The button set when the program has no preferences (tests, tools).
    std::unique_ptr<CToolbarPrefs> m_pOwnToolbarSet;
    // ---- end of format commands and format bar ----

public:
    // ---- wt-mouse2 ----
    // The mouse moved beyond the threshold on the selection: the selection
    // is rendered and dragged; a move inside this editor is one undo step.
    void StartDragFromSelection();
    // The first item icon, its command id and the number of item icons
    // (each output may be null).
    static void GetItemIconRange(int* pFirstIcon, int* pFirstCommandId, int* pCount);
    // Inserts the skin's item icon of an icon-menu command id as a picture at
    // the caret; false when the id is no item icon or nothing went in.
    bool InsertItemIcon(int nCommandId);
    // ---- end of wt-mouse2 ----

private:
    // ---- wt-mouse2 (state) ----
    // While a drag started by the mouse runs: the undo mark taken before it.
    void ApplyArmedPainter();
    bool m_bMouseDragRunning = false;
    unsigned m_nDragUndoMark = 0;
    // ---- end of wt-mouse2 (state) ----
    // ---- wt-scripts ----
    // Losing the focus completes an open composition into this editor.
    void CompleteCompositionOnFocusLoss();
    // ---- end of wt-scripts ----
};

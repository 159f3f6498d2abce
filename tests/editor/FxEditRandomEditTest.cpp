#include "FxEditKeysTestSupport.h"
#include "TableTestSupport.h"
#include "UndoTestSupport.h"

#include "Shared/document/ClipboardFormats.h"
#include "Shared/document/RichTextAttachment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
struct Pos
{
    int line = 0;
    int col = 0;
    bool operator==(const Pos& o) const { return line == o.line && col == o.col; }
    bool operator<(const Pos& o) const { return line != o.line ? line < o.line : col < o.col; }
};

// Plain lines with the editor's rules for these keys (the caller keeps
// tables and objects away), no symbols (the typed characters start no
// sequence), lines short enough not to wrap. Enter on a line with leading
// blanks or tabs continues them; a second Enter on the untouched continued
// line ends it.
class PlainModel
{
public:
    explicit PlainModel(std::vector<std::wstring> lines) : m_lines(std::move(lines)) {}

    // Takes the editor's state after a step the model does not follow; the
    // editor's remembered continued line is unknown until typing clears it.
    void Reset(std::vector<std::wstring> lines, Pos anchor, Pos caret)
    {
        m_lines = std::move(lines);
        m_anchor = anchor;
        m_caret = caret;
        m_strRemember.clear();
        m_bRememberKnown = false;
    }
    bool RememberKnown() const { return m_bRememberKnown; }
    void ForgetRemember()
    {
        m_strRemember.clear();
        m_bRememberKnown = false;
    }

    void Type(wchar_t ch)
    {
        DeleteSelection();
        m_lines[m_caret.line].insert(static_cast<size_t>(m_caret.col), 1, ch);
        ++m_caret.col;
        Collapse();
        m_strRemember.clear();
        m_bRememberKnown = true;
    }

    void Enter(bool bShift)
    {
        const bool bWasEmpty = m_anchor == m_caret;
        DeleteSelection();
        const std::wstring strLine = m_lines[m_caret.line];
        const size_t nBlanks = strLine.find_first_not_of(L" \t");
        const size_t nPrefix = nBlanks == std::wstring::npos ? strLine.size() : nBlanks;
        const std::wstring strTail = strLine.substr(static_cast<size_t>(m_caret.col));
        if (nPrefix > 0 && bWasEmpty && strTail.empty() && !m_strRemember.empty() && strLine == m_strRemember)
        {
            m_lines[m_caret.line].clear();
            m_caret.col = 0;
            Collapse();
            m_strRemember.clear();
            return;
        }
        m_lines[m_caret.line] = strLine.substr(0, static_cast<size_t>(m_caret.col));
        std::wstring strNew = strTail;
        int nCol = 0;
        m_strRemember.clear();
        if (nPrefix > 0 && !bShift)
        {
            const size_t nOwn = std::min(strTail.find_first_not_of(L" \t"), strTail.size());
            strNew = strLine.substr(0, nPrefix) + strTail.substr(nOwn);
            nCol = static_cast<int>(nPrefix);
            m_strRemember = strNew;
        }
        m_lines.insert(m_lines.begin() + m_caret.line + 1, strNew);
        m_caret = {m_caret.line + 1, nCol};
        Collapse();
        m_bRememberKnown = true;
    }

    void Delete(bool bForward)
    {
        if (!(m_anchor == m_caret))
        {
            DeleteSelection();
            m_strRemember.clear();
            m_bRememberKnown = true;
            return;
        }
        std::wstring& strLine = m_lines[m_caret.line];
        if (bForward && m_caret.col < static_cast<int>(strLine.size()))
        {
            strLine.erase(static_cast<size_t>(m_caret.col), 1);
        }
        else if (!bForward && m_caret.col > 0)
        {
            strLine.erase(static_cast<size_t>(--m_caret.col), 1);
        }
        else
        {
            const int nFirst = bForward ? m_caret.line : m_caret.line - 1;
            if (nFirst < 0 || nFirst + 1 >= static_cast<int>(m_lines.size()))
            {
                return;
            }
            m_caret = {nFirst, static_cast<int>(m_lines[nFirst].size())};
            m_lines[nFirst] += m_lines[nFirst + 1];
            m_lines.erase(m_lines.begin() + nFirst + 1);
        }
        Collapse();
        m_strRemember.clear();
        m_bRememberKnown = true;
    }

    // Lines inserted at the collapsed caret: the first joins the text before
    // it, the last the text after it, where the caret ends.
    void InsertLines(const std::vector<std::wstring>& lines)
    {
        const std::wstring strLine = m_lines[m_caret.line];
        const std::wstring strTail = strLine.substr(static_cast<size_t>(m_caret.col));
        m_lines[m_caret.line] = strLine.substr(0, static_cast<size_t>(m_caret.col)) + lines.front();
        m_lines.insert(m_lines.begin() + m_caret.line + 1, lines.begin() + 1, lines.end());
        m_caret = {m_caret.line + static_cast<int>(lines.size()) - 1, static_cast<int>(lines.back().size())};
        m_lines[m_caret.line] += strTail;
        Collapse();
        m_strRemember.clear();
        m_bRememberKnown = false;
    }

    void Move(UINT vk, bool bShift)
    {
        const int nLength = static_cast<int>(m_lines[m_caret.line].size());
        const int nLast = static_cast<int>(m_lines.size()) - 1;
        if ((vk == VK_LEFT || vk == VK_RIGHT) && !(m_anchor == m_caret) && !bShift)
        {
            m_caret = vk == VK_RIGHT ? std::max(m_anchor, m_caret) : std::min(m_anchor, m_caret);
        }
        else if (vk == VK_RIGHT)
        {
            m_caret = m_caret.col < nLength  ? Pos{m_caret.line, m_caret.col + 1}
                      : m_caret.line < nLast ? Pos{m_caret.line + 1, 0}
                                             : m_caret;
        }
        else if (vk == VK_LEFT)
        {
            m_caret = m_caret.col > 0    ? Pos{m_caret.line, m_caret.col - 1}
                      : m_caret.line > 0 ? Pos{m_caret.line - 1, static_cast<int>(m_lines[m_caret.line - 1].size())}
                                         : m_caret;
        }
        else
        {
            m_caret.col = vk == VK_HOME ? 0 : nLength;
        }
        if (!bShift)
        {
            Collapse();
        }
    }

    const std::wstring& Line() const { return m_lines[m_caret.line]; }
    const std::vector<std::wstring>& Lines() const { return m_lines; }
    Pos Anchor() const { return m_anchor; }
    Pos Caret() const { return m_caret; }

private:
    void Collapse() { m_anchor = m_caret; }

    void DeleteSelection()
    {
        if (m_anchor == m_caret)
        {
            return;
        }
        const Pos start = std::min(m_anchor, m_caret);
        const Pos end = std::max(m_anchor, m_caret);
        m_lines[start.line] =
            m_lines[start.line].substr(0, static_cast<size_t>(start.col)) + m_lines[end.line].substr(end.col);
        m_lines.erase(m_lines.begin() + start.line + 1, m_lines.begin() + end.line + 1);
        m_caret = start;
        Collapse();
    }

    std::vector<std::wstring> m_lines;
    Pos m_anchor;
    Pos m_caret;
    std::wstring m_strRemember;
    bool m_bRememberKnown = true;
};

const int kSeedsPerTest = 10;
const int kSteps = 300;
const int kMaxParagraphs = 60;
const int kMaxLineLength = 30;
const int kMaxCells = 1000; // rows or columns of a table

// A note with a leading-blank line, a table with a two-line cell, and plain
// lines below it.
CRichTextDocument StartNote()
{
    CRichTextDocument note;
    tabletest::AddParagraph(note, L"alpha beta");
    tabletest::AddParagraph(note, L"  indented");
    tabletest::AddTable(note, {{L"c0", L"c1+c1b"}, {L"c2", L"c3"}});
    tabletest::AddParagraph(note, L"_");
    tabletest::AddParagraph(note, L"last line");
    return note;
}

// What the Paste steps insert: a line, a table and a line with an alarm.
CRichTextDocument Fragment()
{
    CRichTextDocument fragment;
    tabletest::AddParagraph(fragment, L"pasted");
    tabletest::AddTable(fragment, {{L"p0", L"p1"}, {L"p2+p2b", L"p3"}});
    tabletest::AddParagraph(fragment, L"alarm here");
    fragment.GetLine(fragment.GetLineCount() - 1)->InsertAttachment(5, CRichTextAttachment(AttachmentTypeAlarm));
    return fragment;
}

// The table holding paragraph p, or null.
const CTableStructure* TableAt(CFxEdit* pEdit, int p)
{
    const CTableManager& tables = pEdit->GetTables();
    for (int t = 0; t < tables.GetTableCount(); ++t)
    {
        const CTableStructure* pTable = tables.GetTable(t);
        if (p >= pTable->GetFirstLine() && p < pTable->GetFirstLine() + pTable->GetLineCount())
        {
            return pTable;
        }
    }
    return nullptr;
}

// Plain paragraphs from p to q (clamped), none in a table or holding an
// object: there the plain model's rules are the editor's.
bool PlainRange(CFxEdit* pEdit, int p, int q)
{
    for (int k = std::max(p, 0); k <= std::min(q, pEdit->GetParagraphCount() - 1); ++k)
    {
        if (TableAt(pEdit, k) != nullptr || pEdit->GetParagraph(k).GetAttachmentCount() > 0)
        {
            return false;
        }
    }
    return true;
}

// The cell holding paragraph p as one number per note (from the table's
// first line, row and column), -1 outside tables.
int CellKey(CFxEdit* pEdit, int p)
{
    const CTableManager& tables = pEdit->GetTables();
    for (int t = 0; t < tables.GetTableCount(); ++t)
    {
        const CTableStructure& table = *tables.GetTable(t);
        for (int r = 0; r < table.GetRowCount(); ++r)
        {
            for (int c = 0; c < table.GetColumnCount(); ++c)
            {
                int nFirst = 0;
                int nCount = 0;
                if (table.IsPlainCell(c, r) && (table.GetCellLines(c, r, &nFirst, &nCount), p >= nFirst) &&
                    p < nFirst + nCount)
                {
                    return (table.GetFirstLine() * kMaxCells + r) * kMaxCells + c;
                }
            }
        }
    }
    return -1;
}

enum StepKind
{
    StepType,
    StepEnter,
    StepBack,
    StepDelete,
    StepMove,
    StepJump,
    StepTab,
    StepPaste,
    StepCellBlockDelete,
};

class FxEditRandomEditTest : public FxEditKeysTest, public ::testing::WithParamInterface<int>
{
protected:
    // A key posted with Shift and Ctrl held as the keyboard state says.
    static void PostKey(CFxEdit* pEdit, UINT vk, bool bShift, bool bCtrl = false)
    {
        BYTE state[256] = {};
        ::GetKeyboardState(state);
        state[VK_SHIFT] = state[VK_LSHIFT] = bShift ? 0x80 : 0;
        state[VK_CONTROL] = state[VK_LCONTROL] = bCtrl ? 0x80 : 0;
        ::SetKeyboardState(state);
        pEdit->PostMessage(WM_KEYDOWN, vk, 1);
        PumpPreTranslated();
        state[VK_SHIFT] = state[VK_LSHIFT] = state[VK_CONTROL] = state[VK_LCONTROL] = 0;
        ::SetKeyboardState(state);
    }

    static void PostChar(CFxEdit* pEdit, wchar_t ch)
    {
        pEdit->PostMessage(WM_CHAR, ch, 1);
        PumpPreTranslated();
    }

    static Pos ToPos(const EditPosition& position) { return {position.paragraph, position.position}; }

    // Copies the fragment from an editor of its own: Paste then reads the
    // editor's own format.
    std::vector<std::wstring> m_fragment; // the copied paragraphs' texts

    bool PutFragmentOnTheClipboard()
    {
        CFxEdit* pSource = MakeEditor(FxEditModeRich, 300, 100);
        const CRichTextDocument fragment = Fragment();
        if (pSource == nullptr || !pSource->LoadDocument(fragment, 0, 0, 0, 0, 0, nullptr))
        {
            return false;
        }
        m_fragment = undotest::Texts(*pSource);
        pSource->SelectAll();
        pSource->Copy();
        return ::IsClipboardFormatAvailable(GetRichTextClipboardFormat()) != FALSE;
    }

    // One random step posted to the editor. True when the plain model followed
    // it; otherwise the model takes the editor's state afterwards and only the
    // invariants are checked.
    struct StepRunner
    {
        CFxEdit* pEdit;
        PlainModel& model;
        std::mt19937& random;
        const std::vector<std::wstring>& fragment;

        int Random(int nCount) { return static_cast<int>(random() % static_cast<unsigned>(std::max(nCount, 1))); }

        StepKind Choose()
        {
            static const StepKind kKinds[] = {StepType, StepType,   StepType,  StepType,           StepEnter,
                                              StepBack, StepDelete, StepMove,  StepMove,           StepMove,
                                              StepJump, StepTab,    StepPaste, StepCellBlockDelete};
            return kKinds[Random(static_cast<int>(sizeof(kKinds) / sizeof(kKinds[0])))];
        }

        bool Collapsed() const { return model.Anchor() == model.Caret(); }
        int Length() const { return static_cast<int>(model.Line().size()); }
        // The selection, or the caret's paragraph and its neighbours, is plain.
        bool PlainAround() const
        {
            const Pos start = std::min(model.Anchor(), model.Caret());
            const Pos end = std::max(model.Anchor(), model.Caret());
            return PlainRange(pEdit, start.line - 1, end.line + 1);
        }
        // A collapsed caret in a paragraph without objects, table or not.
        bool InsideOneParagraph() const
        {
            return Collapsed() && pEdit->GetParagraph(model.Caret().line).GetAttachmentCount() == 0;
        }

        bool Run(StepKind kind, bool bShift)
        {
            switch (kind)
            {
            case StepType:
                return Type();
            case StepEnter:
                return Enter(bShift);
            case StepBack:
            case StepDelete:
                return Delete(kind == StepDelete);
            case StepMove:
                return Move(bShift);
            case StepJump:
                Jump(Random(2) == 0);
                return false;
            case StepTab:
                Tab();
                return false;
            case StepPaste:
                return Paste();
            case StepCellBlockDelete:
                CellBlockDelete();
                return false;
            }
            return false;
        }

        bool Type()
        {
            static const wchar_t kChars[] = L"abxyz  ";
            if (Length() >= kMaxLineLength)
            {
                return false;
            }
            const bool bFollowed = InsideOneParagraph() || PlainAround();
            const wchar_t ch = kChars[Random(static_cast<int>(sizeof(kChars) / sizeof(kChars[0])) - 1)];
            PostChar(pEdit, ch);
            if (bFollowed)
            {
                model.Type(ch);
            }
            return bFollowed;
        }

        bool Enter(bool bShift)
        {
            const std::wstring& strLine = model.Line();
            const bool bBlanks = !strLine.empty() && (strLine[0] == L' ' || strLine[0] == L'\t');
            const bool bFollowed = (PlainAround() || SplitsInItsCell()) && (model.RememberKnown() || !bBlanks);
            PostKey(pEdit, VK_RETURN, bShift);
            if (bFollowed)
            {
                model.Enter(bShift);
            }
            return bFollowed;
        }

        bool Delete(bool bForward)
        {
            const int nCol = model.Caret().col;
            const bool bWithin = InsideOneParagraph() && (bForward ? nCol < Length() : nCol > 0);
            const bool bJoined = bWithin || PlainAround() || JoinsInItsCell(bForward);
            // A join across a cell border is refused.
            const bool bRefused = !bJoined && RefusedAtCellBorder(bForward);
            PostKey(pEdit, bForward ? VK_DELETE : VK_BACK, false);
            if (bJoined)
            {
                model.Delete(bForward);
            }
            else if (bRefused)
            {
                model.ForgetRemember();
            }
            return bJoined || bRefused;
        }

        bool Move(bool bShift)
        {
            static const UINT kMoves[] = {VK_LEFT, VK_RIGHT, VK_LEFT, VK_RIGHT, VK_HOME, VK_END};
            const UINT vk = kMoves[Random(6)];
            const int nCol = model.Caret().col;
            const bool bWithin =
                InsideOneParagraph() && (vk == VK_HOME || vk == VK_END || (vk == VK_LEFT ? nCol > 0 : nCol < Length()));
            const bool bFollowed = bWithin || PlainAround();
            PostKey(pEdit, vk, bShift);
            if (bFollowed)
            {
                model.Move(vk, bShift);
            }
            return bFollowed;
        }

        // A collapsed caret in a cell of a paragraph without objects and
        // without leading blanks, not at the table's first or last place
        // (Enter there adds a line outside the table).
        bool SplitsInItsCell() const
        {
            const int p = model.Caret().line;
            const CTableStructure* pTable = TableAt(pEdit, p);
            if (!InsideOneParagraph() || pTable == nullptr)
            {
                return false;
            }
            const bool bTableStart = p == pTable->GetFirstLine() && model.Caret().col == 0;
            const bool bTableEnd =
                p == pTable->GetFirstLine() + pTable->GetLineCount() - 1 && model.Caret().col == Length();
            return !bTableStart && !bTableEnd;
        }

        // Backspace at the start, or Delete at the end, of a paragraph whose
        // neighbour lies in the same cell.
        bool JoinsInItsCell(bool bForward) const
        {
            const int p = model.Caret().line;
            const int q = bForward ? p + 1 : p - 1;
            const bool bAtEdge = bForward ? model.Caret().col == Length() : model.Caret().col == 0;
            return InsideOneParagraph() && bAtEdge && q >= 0 && q < pEdit->GetParagraphCount() &&
                   CellKey(pEdit, p) >= 0 && CellKey(pEdit, p) == CellKey(pEdit, q) &&
                   pEdit->GetParagraph(q).GetAttachmentCount() == 0;
        }

        // Backspace at the start of a cell or of the paragraph below a
        // table, Delete at the end of a cell: nothing changes. Empty
        // paragraphs are left out (an empty row of a one-column table goes).
        bool RefusedAtCellBorder(bool bForward) const
        {
            const int p = model.Caret().line;
            const int q = bForward ? p + 1 : p - 1;
            const bool bAtEdge = bForward ? model.Caret().col == Length() : model.Caret().col == 0;
            if (!InsideOneParagraph() || !bAtEdge || Length() == 0 || q < 0 || q >= pEdit->GetParagraphCount())
            {
                return false;
            }
            const int nOwn = CellKey(pEdit, p);
            const int nOther = CellKey(pEdit, q);
            return nOwn != nOther && (nOwn >= 0 || (!bForward && nOther >= 0));
        }

        // Ctrl+V of the copied fragment; at a plain place its lines are known.
        bool Paste()
        {
            if (pEdit->GetParagraphCount() >= kMaxParagraphs)
            {
                return false;
            }
            const bool bFollowed = Collapsed() && PlainAround();
            PostKey(pEdit, 'V', false, true);
            if (bFollowed)
            {
                model.InsertLines(fragment);
            }
            return bFollowed;
        }

        EditPosition AnyPosition()
        {
            const int p = Random(pEdit->GetParagraphCount());
            const int nLength = pEdit->GetParagraph(p).GetText().GetLength();
            return EditPosition(p, Random(nLength + 1));
        }

        // A click somewhere, or a selection between two places.
        void Jump(bool bRange)
        {
            const EditPosition caret = AnyPosition();
            pEdit->SetCaretPosition(bRange ? AnyPosition() : caret, caret);
        }

        // Tab in a table walks its cells (the last one grows a row); outside
        // one the caret first goes into a table.
        void Tab()
        {
            const CTableManager& tables = pEdit->GetTables();
            if (TableAt(pEdit, model.Caret().line) == nullptr && tables.GetTableCount() > 0)
            {
                const CTableStructure* pTable = tables.GetTable(Random(tables.GetTableCount()));
                const int p = pTable->GetFirstLine() + Random(pTable->GetLineCount());
                pEdit->SetCaretPosition(EditPosition(p, 0), EditPosition(p, 0));
            }
            PostKey(pEdit, VK_TAB, Random(4) == 0);
        }

        // A block of cells selected from one cell to another, then Delete.
        void CellBlockDelete()
        {
            const CTableManager& tables = pEdit->GetTables();
            if (tables.GetTableCount() == 0)
            {
                return;
            }
            const CTableStructure* pTable = tables.GetTable(Random(tables.GetTableCount()));
            const int nFirst = pTable->GetFirstLine();
            const EditPosition anchor(nFirst + Random(pTable->GetLineCount()), 0);
            const int q = nFirst + Random(pTable->GetLineCount());
            const EditPosition caret(q, pEdit->GetParagraph(q).GetText().GetLength());
            pEdit->SetCaretPosition(anchor, caret);
            PostKey(pEdit, VK_DELETE, false);
        }
    };
};

} // namespace

// Typing, Enter, Backspace, Delete, moves, selections and pastes follow a
// plain model wherever no table or object is near, and inside one cell;
// where the model does not follow (Tab in tables, pastes into tables,
// cell-block deletions, selections across tables) the model takes the
// editor's state and the tables are checked. Undo then goes back through
// every step's bytes, redo forward.
TEST_P(FxEditRandomEditTest, KeysFollowAPlainModelAndUndoGivesEveryStateBack)
{
    CFxEdit* pEdit = FocusedEditor(FxEditModeRich, L"", {0, 0}, {0, 0});
    ASSERT_NE(nullptr, pEdit);
    ASSERT_TRUE(PutFragmentOnTheClipboard());
    pEdit->SetFocus();
    PumpPending();
    // Keys still come through the queue and the pre-translation; a hidden
    // editor skips the paints, which take most of the time of a step.
    m_host.ShowWindow(SW_HIDE);
    const CRichTextDocument note = StartNote();
    // Guards against scripts that test little: the model follows a good
    // share of the steps, and pastes and cell-block deletions change tables.
    int nFollowed = 0;
    int nPastedTables = 0;
    int nBlocksDeleted = 0;
    for (int nSeed = GetParam() * kSeedsPerTest; nSeed < (GetParam() + 1) * kSeedsPerTest; ++nSeed)
    {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        ASSERT_TRUE(pEdit->LoadDocument(note, 0, 0, 0, 0, 0, nullptr));
        PlainModel model(undotest::Texts(*pEdit));
        const doctest::Bytes initial = undotest::Archive(*pEdit);
        std::map<int, doctest::Bytes> snapshots = {{pEdit->GetUndoStack().GetCurrentIndex(), initial}};
        std::mt19937 random(static_cast<unsigned>(nSeed));
        StepRunner runner{pEdit, model, random, m_fragment};
        for (int step = 0; step < kSteps; ++step)
        {
            const StepKind kind = runner.Choose();
            const bool bShift = random() % 4 == 0;
            const std::vector<std::wstring> before = undotest::Texts(*pEdit);
            const int nTables = pEdit->GetTables().GetTableCount();
            // The note and the selection before the step, for failure messages.
            const std::string strNote = testing::PrintToString(tabletest::Dump(*pEdit)) + " anchor " +
                                        std::to_string(model.Anchor().line) + "," + std::to_string(model.Anchor().col) +
                                        " caret " + std::to_string(model.Caret().line) + "," +
                                        std::to_string(model.Caret().col);
            if (runner.Run(kind, bShift))
            {
                ++nFollowed;
                ASSERT_EQ(model.Lines(), undotest::Texts(*pEdit))
                    << "step " << step << " kind " << kind << " after " << strNote;
                ASSERT_EQ(model.Caret().line, TextCaret(pEdit).paragraph) << "step " << step;
                ASSERT_EQ(model.Caret().col, TextCaret(pEdit).position) << "step " << step;
                ASSERT_EQ(model.Anchor().line, TextAnchor(pEdit).paragraph) << "step " << step;
                ASSERT_EQ(model.Anchor().col, TextAnchor(pEdit).position) << "step " << step;
            }
            else
            {
                if (kind == StepJump)
                {
                    ASSERT_EQ(before, undotest::Texts(*pEdit)) << "step " << step;
                }
                nBlocksDeleted += kind == StepCellBlockDelete && undotest::Texts(*pEdit) != before ? 1 : 0;
                model.Reset(undotest::Texts(*pEdit), ToPos(TextAnchor(pEdit)), ToPos(TextCaret(pEdit)));
            }
            nPastedTables += kind == StepPaste && pEdit->GetTables().GetTableCount() > nTables ? 1 : 0;
            ASSERT_EQ("", tabletest::TableFaults(*pEdit)) << "step " << step << " kind " << kind;
            snapshots[pEdit->GetUndoStack().GetCurrentIndex()] = undotest::Archive(*pEdit);
        }
        const doctest::Bytes final = undotest::Archive(*pEdit);
        while (pEdit->Undo())
        {
            const auto it = snapshots.find(pEdit->GetUndoStack().GetCurrentIndex());
            if (it != snapshots.end())
            {
                ASSERT_EQ(it->second, undotest::Archive(*pEdit)) << "undo to " << it->first;
            }
            ASSERT_EQ("", tabletest::TableFaults(*pEdit)) << "undo to " << pEdit->GetUndoStack().GetCurrentIndex();
        }
        ASSERT_EQ(initial, undotest::Archive(*pEdit));
        while (pEdit->Redo())
        {
        }
        ASSERT_EQ(final, undotest::Archive(*pEdit));
    }
    EXPECT_GT(nFollowed, kSeedsPerTest * kSteps / 3);
    EXPECT_GT(nPastedTables, kSeedsPerTest);
    EXPECT_GT(nBlocksDeleted, kSeedsPerTest);
}

INSTANTIATE_TEST_SUITE_P(Seeds, FxEditRandomEditTest, ::testing::Range(0, 5));

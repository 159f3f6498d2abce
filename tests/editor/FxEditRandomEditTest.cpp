#include "FxEditKeysTestSupport.h"
#include "UndoTestSupport.h"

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

// Plain lines with the editor's rules for these keys: no tables, no
// symbols (the typed characters start no sequence), lines short enough not
// to wrap. Enter on a line with leading blanks continues them; a second
// Enter on the untouched continued line ends it.
class PlainModel
{
public:
    explicit PlainModel(std::vector<std::wstring> lines) : m_lines(std::move(lines)) {}

    void Type(wchar_t ch)
    {
        DeleteSelection();
        m_lines[m_caret.line].insert(static_cast<size_t>(m_caret.col), 1, ch);
        ++m_caret.col;
        Collapse();
        m_strRemember.clear();
    }

    void Enter(bool bShift)
    {
        const bool bWasEmpty = m_anchor == m_caret;
        DeleteSelection();
        const std::wstring strLine = m_lines[m_caret.line];
        const size_t nBlanks = strLine.find_first_not_of(L' ');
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
            const size_t nOwn = std::min(strTail.find_first_not_of(L' '), strTail.size());
            strNew = strLine.substr(0, nPrefix) + strTail.substr(nOwn);
            nCol = static_cast<int>(nPrefix);
            m_strRemember = strNew;
        }
        m_lines.insert(m_lines.begin() + m_caret.line + 1, strNew);
        m_caret = {m_caret.line + 1, nCol};
        Collapse();
    }

    void Delete(bool bForward)
    {
        if (!(m_anchor == m_caret))
        {
            DeleteSelection();
            m_strRemember.clear();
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
            m_caret = m_caret.col < nLength ? Pos{m_caret.line, m_caret.col + 1}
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

    std::wstring Text() const
    {
        std::wstring strText;
        for (size_t i = 0; i < m_lines.size(); ++i)
        {
            strText += (i > 0 ? L"\r\n" : L"") + m_lines[i];
        }
        return strText;
    }
    const std::wstring& Line() const { return m_lines[m_caret.line]; }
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
};

class FxEditRandomEditTest : public FxEditKeysTest, public ::testing::WithParamInterface<unsigned>
{
protected:
    // A key posted with Shift held as the keyboard state says.
    void PostKey(CFxEdit* pEdit, UINT vk, bool bShift)
    {
        BYTE state[256] = {};
        ::GetKeyboardState(state);
        state[VK_SHIFT] = state[VK_LSHIFT] = bShift ? 0x80 : 0;
        ::SetKeyboardState(state);
        pEdit->PostMessage(WM_KEYDOWN, vk, 1);
        PumpPreTranslated();
        state[VK_SHIFT] = state[VK_LSHIFT] = 0;
        ::SetKeyboardState(state);
    }

    void PostChar(CFxEdit* pEdit, wchar_t ch)
    {
        pEdit->PostMessage(WM_CHAR, ch, 1);
        PumpPreTranslated();
    }
};
} // namespace

TEST_P(FxEditRandomEditTest, KeysFollowAPlainModelAndUndoGivesEveryStateBack)
{
    const std::vector<std::wstring> start = {L"alpha beta", L"  indented", L"", L"last line"};
    CFxEdit* pEdit = FocusedEditor(FxEditModeRich, L"alpha beta\r\n  indented\r\n\r\nlast line", {0, 0}, {0, 0});
    ASSERT_NE(nullptr, pEdit);
    PlainModel model(start);
    const doctest::Bytes initial = undotest::Archive(*pEdit);
    std::map<int, doctest::Bytes> snapshots = {{pEdit->GetUndoStack().GetCurrentIndex(), initial}};
    std::mt19937 random(GetParam());
    const wchar_t kChars[] = L"abxyz  ";
    for (int step = 0; step < 300; ++step)
    {
        const int nKind = static_cast<int>(random() % 10);
        const bool bShift = random() % 4 == 0;
        if (nKind <= 3 && model.Line().size() < 30)
        {
            const wchar_t ch = kChars[random() % (sizeof(kChars) / sizeof(kChars[0]) - 1)];
            PostChar(pEdit, ch);
            model.Type(ch);
        }
        else if (nKind <= 4)
        {
            PostKey(pEdit, VK_RETURN, bShift);
            model.Enter(bShift);
        }
        else if (nKind <= 6)
        {
            const bool bForward = nKind == 6;
            PostKey(pEdit, bForward ? VK_DELETE : VK_BACK, false);
            model.Delete(bForward);
        }
        else
        {
            static const UINT kMoves[] = {VK_LEFT, VK_RIGHT, VK_LEFT, VK_RIGHT, VK_HOME, VK_END};
            const UINT vk = kMoves[random() % 6];
            PostKey(pEdit, vk, bShift);
            model.Move(vk, bShift);
        }
        ASSERT_EQ(model.Text(), TextOf(pEdit)) << "step " << step;
        ASSERT_EQ(model.Caret().line, TextCaret(pEdit).paragraph) << "step " << step;
        ASSERT_EQ(model.Caret().col, TextCaret(pEdit).position) << "step " << step;
        ASSERT_EQ(model.Anchor().line, TextAnchor(pEdit).paragraph) << "step " << step;
        ASSERT_EQ(model.Anchor().col, TextAnchor(pEdit).position) << "step " << step;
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
    }
    EXPECT_EQ(initial, undotest::Archive(*pEdit));
    while (pEdit->Redo())
    {
    }
    EXPECT_EQ(final, undotest::Archive(*pEdit));
}

INSTANTIATE_TEST_SUITE_P(Seeds, FxEditRandomEditTest, ::testing::Values(1u, 7u, 2024u));

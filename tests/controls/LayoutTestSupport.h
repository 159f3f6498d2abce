#pragma once

#include "Shared/controls/LayoutCell.h"
#include "Shared/framework/CWnd.h"

#include <windows.h>

#include <memory>
#include <vector>

// A child control with a known natural size, measured through the button
// rule; gaining the focus plays "Hoover".
class CSizedTestControl : public CWnd
{
    DECLARE_DYNAMIC(CSizedTestControl)

public:
    CSizedTestControl(int nWidth, int nHeight);
    int GetPreferredWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

private:
    int m_nWidth;
    int m_nHeight;
};

// A word-wrapped text: m_nTextWidth pixels on one line, kLineHeight per line;
// a maximum width below 1 wraps at the text's own wrap width (as static
// texts do), measured through the static-text rule.
class CWrapTestText : public CWnd
{
    DECLARE_DYNAMIC(CWrapTestText)

public:
    static const int kLineHeight = 20;

    CWrapTestText(int nTextWidth, int nWrapWidth);
    SIZE GetTextSize(int nMaxWidth) const;
    // The maximum widths asked for, in order.
    const std::vector<int>& GetRequests() const { return m_requests; }

private:
    int m_nTextWidth;
    int m_nWrapWidth;
    mutable std::vector<int> m_requests;
};

// A top-level window at (100, 100) and its visible child controls. Tests of
// geometry keep it hidden (showing and hiding a top-level window costs
// seconds under Wine); focus tests show it.
class CLayoutHost
{
public:
    explicit CLayoutHost(bool bVisible = false);
    ~CLayoutHost();

    CWnd& Window() { return m_host; }
    // A visible, enabled child created in the host; owned by the host.
    CSizedTestControl* AddSized(int nWidth, int nHeight);
    CWrapTestText* AddText(int nTextWidth, int nWrapWidth);
    CWnd* AddPlain();
    // The child's rectangle in the host's client coordinates.
    static RECT ChildRect(const CWnd* pChild);

private:
    void CreateChild(CWnd* pChild);

    CWnd m_host;
    std::vector<std::unique_ptr<CWnd>> m_children;
};

bool operator==(const RECT& a, const RECT& b);
bool operator==(const SIZE& a, const SIZE& b);
void PrintTo(const RECT& rect, std::ostream* pStream);
void PrintTo(const SIZE& size, std::ostream* pStream);

class TestLogHost;
class CLanguage;

// A right-to-left language module loaded for the object's lifetime; the
// layouts mirror meanwhile.
class CRightToLeftLanguage
{
public:
    CRightToLeftLanguage();
    ~CRightToLeftLanguage();
    bool IsLoaded() const { return m_bLoaded; }

private:
    std::unique_ptr<TestLogHost> m_pHost;
    std::unique_ptr<CLanguage> m_pLanguage;
    bool m_bLoaded;
};

class CSkin;

// The default skin, copied with DistBetweenControls changed and loaded as
// the process's skin for the object's lifetime.
class CSpacingTestSkin
{
public:
    explicit CSpacingTestSkin(int nDistBetweenControls);
    ~CSpacingTestSkin();
    bool HasDefaultSkin() const { return m_bHasSource; }
    bool IsLoaded() const { return m_bLoaded; }
    // What the loading logged.
    CString ReadLog() const;
    CSkin& Skin() { return *m_pSkin; }

private:
    std::unique_ptr<TestLogHost> m_pHost;
    std::unique_ptr<CSkin> m_pSkin;
    bool m_bHasSource;
    bool m_bLoaded;
};

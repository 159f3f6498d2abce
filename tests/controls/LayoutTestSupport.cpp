/*
 * Supplies the layout tests with controls of known size, a host window for them, a loaded
 * right-to-left language and a skin with a chosen control distance. The two control classes
 * register their measuring functions with the layout code when first constructed, so a layout can
 * size them like the program's own controls. The language and the skin are written as files into a
 * test host's folder and loaded from there, and each keeps a flag that tells whether loading
 * worked.
 */
#include "tests/controls/LayoutTestSupport.h"

#include "Shared/controls/LayoutMeasureRules.h"
#include "Shared/core/ConfigFile.h"
#include "Shared/core/Language.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/framework/CFile.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "tests/core/TestLogHost.h"
#include "tests/framework/WindowTestSupport.h"

#include <ostream>
#include <string>

IMPLEMENT_DYNAMIC(CSizedTestControl, CWnd)
IMPLEMENT_DYNAMIC(CWrapTestText, CWnd)

CSizedTestControl::CSizedTestControl(int nWidth, int nHeight) : m_nWidth(nWidth), m_nHeight(nHeight)
{
    // A static local is initialized once, so the class is registered with the first object and not
    // again. The comma expression turns the call into a value for it.
    static const bool s_registered =
        (CLayoutControlClasses::Register(
             {RUNTIME_CLASS(CSizedTestControl), kLayoutRankButton, true,
              &MeasureButton<CSizedTestControl, &CSizedTestControl::GetPreferredWidth, &CSizedTestControl::GetHeight>,
              true}),
         true);
    (void)s_registered;
}

CWrapTestText::CWrapTestText(int nTextWidth, int nWrapWidth) : m_nTextWidth(nTextWidth), m_nWrapWidth(nWrapWidth)
{
    static const bool s_registered =
        (CLayoutControlClasses::Register({RUNTIME_CLASS(CWrapTestText), kLayoutRankStaticText, false,
                                          &MeasureWrappedText<CWrapTestText, &CWrapTestText::GetTextSize>, false}),
         true);
    (void)s_registered;
}

// A requested width of at least 1 wins over the control's own wrap width; if neither is set, or
// the text fits, it stays on one line. Each request is recorded, so a test can see which widths
// the layout asked for.
SIZE CWrapTestText::GetTextSize(int nMaxWidth) const
{
    m_requests.push_back(nMaxWidth);
    const int nWidth = nMaxWidth >= 1 ? nMaxWidth : m_nWrapWidth;
    if (nWidth < 1 || nWidth >= m_nTextWidth)
    {
        return SIZE{m_nTextWidth, kLineHeight};
    }
    // Rounds up, so a started line counts in full: a text of 250 at width 100 gives (250 + 99) /
    // 100 = 3 lines.
    const int nLines = (m_nTextWidth + nWidth - 1) / nWidth;
    return SIZE{nWidth, nLines * kLineHeight};
}

CLayoutHost::CLayoutHost(bool bVisible)
{
    m_host.CreateEx(0, TestWindowClass(), L"layout", WS_POPUP | WS_CLIPCHILDREN | (bVisible ? WS_VISIBLE : 0), 100, 100,
                    600, 400, nullptr);
}

CLayoutHost::~CLayoutHost()
{
    // The children are dropped first, because destroying the host window would also destroy their
    // windows.
    m_children.clear();
    m_host.DestroyWindow();
}

void CLayoutHost::CreateChild(CWnd* pChild)
{
    m_children.emplace_back(pChild);
    RECT rect = {0, 0, 10, 10};
    // The list already contains the new child, so the control ids start at 101.
    pChild->Create(TestWindowClass(), L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, &m_host,
                   static_cast<UINT>(100 + m_children.size()));
}

CSizedTestControl* CLayoutHost::AddSized(int nWidth, int nHeight)
{
    CSizedTestControl* pChild = new CSizedTestControl(nWidth, nHeight);
    CreateChild(pChild);
    return pChild;
}

CWrapTestText* CLayoutHost::AddText(int nTextWidth, int nWrapWidth)
{
    CWrapTestText* pChild = new CWrapTestText(nTextWidth, nWrapWidth);
    CreateChild(pChild);
    return pChild;
}

CWnd* CLayoutHost::AddPlain()
{
    CWnd* pChild = new CWnd;
    CreateChild(pChild);
    return pChild;
}

// Gives the rectangle in the parent's client coordinates. Both corners are mapped in one call,
// which lets Windows keep left and right in order when the parent is mirrored.
RECT CLayoutHost::ChildRect(const CWnd* pChild)
{
    RECT rect;
    ::GetWindowRect(pChild->GetSafeHwnd(), &rect);
    ::MapWindowPoints(nullptr, ::GetParent(pChild->GetSafeHwnd()), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// RECT and SIZE have no comparison of their own, and EXPECT_EQ needs one. These operators and the
// PrintTo functions stand in the global namespace, where googletest finds them through their
// argument types.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool operator==(const SIZE& a, const SIZE& b)
{
    return a.cx == b.cx && a.cy == b.cy;
}

void PrintTo(const RECT& rect, std::ostream* pStream)
{
    *pStream << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ")";
}

void PrintTo(const SIZE& size, std::ostream* pStream)
{
    *pStream << "(" << size.cx << " x " << size.cy << ")";
}

namespace
{
void WriteModule(const CString& strPath, const std::wstring& text)
{
    // The file starts with the UTF-16 little-endian byte order mark, and each character follows
    // with its low byte first.
    std::string bytes = "\xFF\xFE";
    for (wchar_t ch : text)
    {
        bytes += static_cast<char>(ch & 0xFF);
        bytes += static_cast<char>(ch >> 8);
    }
    CFile file(strPath, CFile::modeCreate | CFile::modeWrite);
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
}

std::wstring Module(LPCWSTR pszDescription, LPCWSTR pszOk)
{
    return std::wstring(L"FileDescription=") + pszDescription +
           L"\r\nRequiredAppBuildNumber=110\r\nProjectSignature=Test Project\r\nOK_BUTTON=" + pszOk + L"\r\n";
}
} // namespace

CRightToLeftLanguage::CRightToLeftLanguage() : m_pHost(std::make_unique<TestLogHost>()), m_bLoaded(false)
{
    const TempFolder& folder = m_pHost->Folder();
    WriteModule(folder.File(L"English.lng"), Module(L"English (Default)", L"OK"));
    WriteModule(folder.File(L"Hebrew.lng"), Module(L"Hebrew", L"\x05D0\x05D9\x05E9\x05D5\x05E8"));
    m_pLanguage = std::make_unique<CLanguage>(folder.Path() + L"\\");
    // The mirrored state is queried only after a successful load, so the flag means that both
    // steps worked.
    m_bLoaded = m_pLanguage->Load(L"Hebrew") && IsMirroredLayout(true);
}

CRightToLeftLanguage::~CRightToLeftLanguage()
{
    // The language must be gone before the call below, which is made for its effect, as its result
    // is dropped.
    m_pLanguage.reset();
    IsMirroredLayout(true);
}

namespace
{
// Accepts the default skin's header, with the test signature.
class CSkinTestHost : public TestLogHost
{
public:
    unsigned GetBuildNumber() override { return 100000; }
};

void ReplaceLine(std::wstring& text, LPCWSTR pszKey, LPCWSTR pszValue)
{
    // The leading line break ties the match to the start of a line, so a longer key with the same
    // ending is not hit. A missing key leaves the text unchanged.
    const std::wstring key = std::wstring(L"\r\n") + pszKey + L"=";
    const size_t nAt = text.find(key);
    if (nAt != std::wstring::npos)
    {
        // Skips the line break that belongs to the match, which would otherwise be found as the
        // end. On a last line without a break, the replacement runs to the end of the text.
        const size_t nEnd = text.find(L"\r\n", nAt + 2);
        text.replace(nAt, nEnd - nAt, key + pszValue);
    }
}
} // namespace

CSpacingTestSkin::CSpacingTestSkin(int nDistBetweenControls)
    : m_pHost(std::make_unique<CSkinTestHost>()), m_pSkin(std::make_unique<CSkin>()), m_bHasSource(false),
      m_bLoaded(false)
{
    const CString strSource = GetDefaultResourceFolder(ResourceFolderSkins);
    const TempFolder& folder = m_pHost->Folder();
    CConfigFile source;
    if (!source.Load(strSource + L"SkinInfo.ini") ||
        !::CopyFileW(strSource + L"Skin.png", folder.File(L"Skin.png"), FALSE))
    {
        // Both flags stay false here, so a test can tell a missing default skin from one that
        // failed to load.
        return;
    }
    m_bHasSource = true;
    std::wstring text = source.BuildText().GetString();
    // The byte order mark has to go before the line break is put in front; otherwise it would
    // stand between that break and the first key, and ReplaceLine could not match it.
    if (!text.empty() && text[0] == 0xFEFF)
    {
        text.erase(0, 1);
    }
    text.insert(0, L"\r\n");
    ReplaceLine(text, L"ProjectSignature", L"Test Project");
    CString strDist;
    strDist.Format(L"%d", nDistBetweenControls);
    ReplaceLine(text, L"DistBetweenControls", strDist);
    CConfigFile copy;
    // The length is in bytes and leaves out the terminating null.
    copy.Parse(reinterpret_cast<const BYTE*>(text.c_str()), static_cast<UINT>(text.size() * sizeof(wchar_t)), L"copy");
    copy.SetFileNameForSave(folder.File(L"SkinInfo.ini"));
    // Asking the skin for the distance also catches a source without that key, where ReplaceLine
    // changed nothing.
    m_bLoaded = copy.Save() && m_pSkin->LoadFromFile(folder.File(L"SkinInfo.ini"), L"", false) &&
                m_pSkin->GetDistBetweenControls() == nDistBetweenControls;
}

// Defined here because deleting the skin through its unique_ptr needs the complete type.
CSpacingTestSkin::~CSpacingTestSkin() = default;

CString CSpacingTestSkin::ReadLog() const
{
    return m_pHost->ReadLog();
}

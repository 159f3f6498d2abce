#pragma once

#include "Shared/core/Language.h"

#include <windows.h>

#include <memory>

class CWnd;

// One page of live controls in the gallery. The gallery runs each page in
// its own process, once per combination of zoom (100 or 200 %) and
// mirroring, so that DPI, skin scale and the right-to-left flag are set
// before the page creates anything. The page creates its windows inside the
// host (children, or owned popups placed over it), the host is shown at
// (100, 100) and painted, Prepare() puts controls into the states to show
// (open menus, hot items), and the host's screen area is captured. The test
// screen is 1280 x 900: a page must fit 1180 x 800 at 200 %; spread more
// over several pages. Prepare may enter a nested loop (a menu's): the
// capture runs from a timer inside it, and Destroy must end that loop.
class CGalleryPage
{
public:
    virtual ~CGalleryPage() = default;

    // Short lower-case name, used in "--page NAME" and the PNG file names.
    virtual LPCWSTR GetName() const = 0;
    // Creates the page's controls in pHost's client area; returns the client
    // size to capture (pixels at the current zoom).
    virtual SIZE Create(CWnd* pHost) = 0;
    // After the host is visible and painted: hover, press or open things.
    virtual void Prepare() {}
    // Milliseconds from the start of Prepare to the capture.
    virtual UINT GetCaptureDelay() const { return 500; }
    // Before the host is destroyed: close popups, free what Create made.
    virtual void Destroy() {}

protected:
    // English unless the runner loaded a language (the mirrored one); the
    // page's controls read the process-wide language.
    void LoadLanguage();

private:
    std::unique_ptr<CLanguage> m_pDefaultLanguage;
};

typedef CGalleryPage* (*GalleryPageFactory)();

// Pages register from a static object in their own source file.
struct GalleryPageRegistration
{
    GalleryPageRegistration(GalleryPageFactory pfnCreate);
};

#define QM_GALLERY_PAGE(ClassName)                                                                                     \
    static CGalleryPage* Create##ClassName()                                                                           \
    {                                                                                                                  \
        return new ClassName();                                                                                        \
    }                                                                                                                  \
    static GalleryPageRegistration g_registration##ClassName(&Create##ClassName)

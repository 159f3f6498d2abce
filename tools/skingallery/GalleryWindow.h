#pragma once

#include "Shared/framework/CString.h"
#include "Shared/framework/CWnd.h"

class CGalleryPage;

// The host of one gallery page: a borderless window at a fixed screen place.
// Timer 1 runs the page's Prepare (which may enter a nested loop, such as a
// menu's); timer 2, dispatched by that loop too, captures the window's
// screen area and, unless holding, ends the page and closes the host.
class CGalleryWindow : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    CGalleryWindow(CGalleryPage* pPage, const CString& strOutput, bool bHold);

    bool Open(LPCWSTR pszClass, int x, int y);
    // A PageRunResult: OK until a capture failed or came out blank.
    int GetResult() const { return m_nResult; }

protected:
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnTimer(UINT_PTR nIDEvent);
    void OnClose();
    void OnDestroy();

private:
    void Capture();
    void EndPage();

    CGalleryPage* m_pPage; // not owned
    CString m_strOutput;
    bool m_bHold;
    bool m_bPageEnded;
    int m_nResult;
};

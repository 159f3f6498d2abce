/*
 * Arms a single leave notice; once delivered, tracking must be requested again.
 */
#include "Shared/controls/TrackMouseLeave.h"

BOOL TrackMouseLeave(HWND hWnd)
{
    TRACKMOUSEEVENT tme = {};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = hWnd;
    return ::TrackMouseEvent(&tme);
}

#pragma once

#include <windows.h>

// Title zones of the skin's title-bar hit test: icon area, caption, minimise,
// maximise/restore, close, outside.
enum TitleZone
{
    TitleZoneIcon = 0,
    TitleZoneCaption = 1,
    TitleZoneMinimize = 2,
    TitleZoneMaximize = 3,
    TitleZoneClose = 4,
    TitleZoneNone = 5
};

// Snap kinds of a caption drag.
enum SnapKind
{
    SnapNone = 0,
    SnapWorkArea = 1,
    SnapLeftHalf = 2,
    SnapRightHalf = 3
};

// What a skinned window tracks while the mouse is on its frame: a hovered or
// pressed title button, or a move or resize in progress. At most one per
// window, created on demand and deleted when idle. Rectangles are in screen
// coordinates.
struct FrameTrackState
{
    int m_nPressedZone = TitleZoneNone;
    bool m_bPressedInside = false;
    int m_nHoveredZone = TitleZoneNone;
    int m_nFrameHit = 0; // non-client hit code of the drag or the last hover; 0 none
    POINT m_ptAnchor = {};
    int m_nSnapKind = SnapNone;
    RECT m_rcStart = {};
    RECT m_rcTracked = {};
    bool m_bMoved = false;

    bool IsIdle() const
    {
        return (!m_bPressedInside || m_nPressedZone == TitleZoneNone) && !m_bMoved && m_nFrameHit == 0;
    }
    void Reset()
    {
        m_nPressedZone = TitleZoneNone;
        m_nHoveredZone = TitleZoneNone;
        m_nFrameHit = 0;
        m_bMoved = false;
        m_bPressedInside = false;
    }
};

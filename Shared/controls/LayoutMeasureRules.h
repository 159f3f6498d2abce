#pragma once

#include "Shared/controls/LayoutCell.h"
#include "Shared/controls/LayoutControlClasses.h"

#include <type_traits>
#include <windows.h>

// How the layout measures each kind of control, as ready-made measure
// functions for CLayoutControlClasses::Register. A control class passes the
// one of its kind with its own member functions, e.g.
//
//   CLayoutControlClasses::Register({RUNTIME_CLASS(CStaticText), kLayoutRankStaticText, false,
//                                    &MeasureWrappedText<CStaticText, &CStaticText::GetTextSize>, false});
//
// Each returns the control's natural size; the cell applies its values and
// size modes afterwards. A = the available size, V = the cell's values.

// Static texts and link labels: max(Vw, Aw), or 0 (unwrapped) when the width
// is natural with value 0.
int LayoutTextWrapWidth(const CLayoutCell& cell, SIZE sizeAvailable);
// Multi-line check boxes whose width is not fill: max(Vw, Aw); else 0
// (unwrapped).
int LayoutCheckBoxWrapWidth(const CLayoutCell& cell, SIZE sizeAvailable, bool bMultiLine);
// Trees and grids fill the area: (max(Vw, Aw), max(Vh, Ah)).
SIZE LayoutFillAreaSize(const CLayoutCell& cell, SIZE sizeAvailable);
// Editors: (max(Vw, Aw), max(Vh, required height)).
SIZE LayoutEditorSize(const CLayoutCell& cell, SIZE sizeAvailable, int nRequiredHeight);
// Menu bars and toolbars: (max(Vw, Aw), max(Vh, bar height)).
SIZE LayoutBarSize(const CLayoutCell& cell, SIZE sizeAvailable, int nBarHeight);

// Measure function of trees and grids.
SIZE MeasureFillArea(CObject* pControl, const CLayoutCell& cell, SIZE sizeAvailable);

// Buttons: (GetPreferredWidth(), GetHeight()).
template <class T, auto GetPreferredWidth, auto GetHeight>
SIZE MeasureButton(CObject* pControl, const CLayoutCell&, SIZE)
{
    T* p = static_cast<T*>(pControl);
    return SIZE{static_cast<LONG>((p->*GetPreferredWidth)()), static_cast<LONG>((p->*GetHeight)())};
}

// Static texts and link labels: GetTextSize(wrap width), see LayoutTextWrapWidth.
template <class T, auto GetTextSize>
SIZE MeasureWrappedText(CObject* pControl, const CLayoutCell& cell, SIZE sizeAvailable)
{
    return (static_cast<T*>(pControl)->*GetTextSize)(LayoutTextWrapWidth(cell, sizeAvailable));
}

// Check boxes: Measure(wrap width), see LayoutCheckBoxWrapWidth.
template <class T, auto IsMultiLine, auto Measure>
SIZE MeasureCheckBox(CObject* pControl, const CLayoutCell& cell, SIZE sizeAvailable)
{
    T* p = static_cast<T*>(pControl);
    return (p->*Measure)(LayoutCheckBoxWrapWidth(cell, sizeAvailable, (p->*IsMultiLine)()));
}

// Editors: see LayoutEditorSize.
template <class T, auto GetRequiredHeight>
SIZE MeasureEditor(CObject* pControl, const CLayoutCell& cell, SIZE sizeAvailable)
{
    const int nRequired = static_cast<int>((static_cast<T*>(pControl)->*GetRequiredHeight)());
    return LayoutEditorSize(cell, sizeAvailable, nRequired);
}

// Menu bars and toolbars: see LayoutBarSize.
template <class T, auto GetBarHeight> SIZE MeasureBar(CObject* pControl, const CLayoutCell& cell, SIZE sizeAvailable)
{
    const int nHeight = static_cast<int>((static_cast<T*>(pControl)->*GetBarHeight)());
    return LayoutBarSize(cell, sizeAvailable, nHeight);
}

// Controls with a measure of their own (lines, images, splitters,
// calendars): Measure(available size), or Measure() when it takes none.
template <class T, auto Measure> SIZE MeasureOwn(CObject* pControl, const CLayoutCell&, SIZE sizeAvailable)
{
    T* p = static_cast<T*>(pControl);
    if constexpr (std::is_invocable_v<decltype(Measure), T*, SIZE>)
    {
        return (p->*Measure)(sizeAvailable);
    }
    else
    {
        return (p->*Measure)();
    }
}

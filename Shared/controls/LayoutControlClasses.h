#pragma once

#include "Shared/framework/CObject.h"

#include <windows.h>

class CLayoutCell;

// What the layout knows of a control class that lives in a higher layer or
// lands later: how to measure it and whether gaining the focus plays the
// "Hoover" sound. A class registers itself (usually from its constructor,
// through a function-local static) before the layout can meet an instance.
//
// The measure gets the available size and the cell (modes and values) and
// returns the control's natural size; the layout then applies the cell's
// values and modes. A null measure means "the available size". The rule of
// each kind of control is ready-made in LayoutMeasureRules.h.
//
// Entries of kLayoutRankStaticText wrap their text: a cell of natural height
// holding one makes its flow layout measure twice, the second time in the
// width the whole layout needs.
typedef SIZE (*LayoutMeasureProc)(CObject* pControl, const CLayoutCell& cell, SIZE sizeAvailable);

// The order in which classes are tested: lower ranks first, so that a
// subclass-accepting entry never shadows a more specific one.
enum LayoutClassRank
{
    kLayoutRankButton = 10,
    kLayoutRankCheckBox = 30,
    kLayoutRankStaticText = 40,
    kLayoutRankEditor = 50,
    kLayoutRankOwnMeasure = 60,
    kLayoutRankFillArea = 70,
    kLayoutRankBar = 80,
};

struct LayoutControlClass
{
    const CRuntimeClass* m_pClass;
    int m_nRank;
    bool m_bSubclasses; // false: the exact runtime class only
    LayoutMeasureProc m_pfnMeasure;
    bool m_bFocusSound;
};

class CLayoutControlClasses
{
public:
    // Registering a class again replaces its entry.
    static void Register(const LayoutControlClass& entry);
    // The first entry, by rank, whose class matches; null when none does.
    static const LayoutControlClass* Find(const CObject* pControl);
};

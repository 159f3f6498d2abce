#pragma once

#include "Shared/framework/CFont.h"
#include "Shared/framework/CString.h"

#include <windows.h>

class CDC;
class CSkinList;
struct DibBlendParams;

// Indexes of the skin's 40 colours, in the order of their members; each is
// named after its key in "SkinInfo.ini" (27 and 28 are derived copies).
enum SkinColorIndex
{
    SkinColorWindowBackground = 0,
    SkinColorViewBackground = 1,
    SkinColorFont = 2,
    SkinColorFontBright = 3,
    SkinColorFontHeader = 4,
    SkinColorWindowCaptionActive = 5,
    SkinColorWindowCaptionInactive = 6,
    SkinColorInactiveFont = 7,
    SkinColorFontBtnNormal = 8,
    SkinColorFontBtnPressed = 9,
    SkinColorFontBtnHighlighted = 10,
    SkinColorFontBtnDisabled = 11,
    SkinColorStatusBarText = 12,
    SkinColorHyperlinkText = 13,
    SkinColorMenuFont = 14,
    SkinColorMenuSelectedFont = 15,
    SkinColorMenuDisabledFont = 16,
    SkinColorMenuBarFont = 17,
    SkinColorMenuBarSelectedFont = 18,
    SkinColorMenuBorder = 19,
    SkinColorMenuSelection = 20,
    SkinColorMenuBarSelection = 21,
    SkinColorMenuSelectionBorder = 22,
    SkinColorMenuBackground = 23,
    SkinColorMenuIconsAreaFill = 24,
    SkinColorListCtlSelection = 25,
    SkinColorListCtlSelectionFont = 26,
    SkinColorListCtlSelectionInactive = 27,     // 25 with 8 added to every channel
    SkinColorListCtlSelectionFontInactive = 28, // 26 with 8 added to every channel
    SkinColorTreeDropMarker = 29,
    SkinColorTreeOutline = 30,
    SkinColorTreeOutlineHighlighted = 31,
    SkinColorTreeOutlineInactive = 32,
    SkinColorTreeOutlineInactiveHighlighted = 33,
    SkinColorHintText = 34,
    SkinColorToolbarText = 35,
    SkinColorTextEditorBackground = 36,
    SkinColorTextEditorSelection = 37,
    SkinColorTextEditorInactiveSelection = 38,
    SkinColorTextEditorDefaultTableFrame = 39,
    SkinColorCount = 40
};

// Tree-icon numbers that the document objects draw.
enum SkinTreeIcon
{
    SkinTreeIconChecked = 5,
    SkinTreeIconUnchecked = 6,
    SkinTreeIconAlarm = 7
};

// The loaded skin from which every skinned control draws. One object per
// process, published for its lifetime (GetSkin).
//
// For now the skin only checks that a skin description is installed (the
// named skin, else the default one); colours, sizes and fonts are the skin's
// defaults, and icons are drawn as simple shapes until skin images load.
class CSkin
{
public:
    CSkin();
    virtual ~CSkin();

    static CSkin* GetSkin();

    // Loads the installed skin named strName, else the default skin; false only
    // when the default skin cannot be loaded either.
    virtual bool Load(const CString& strName, bool bRefreshWindows, bool bFlag, CSkinList* pList, int nIndex);
    // Refreshes the DPI caches and the zoom; true when the interface scale changed.
    virtual bool UpdateScale();
    virtual void CreateFonts();

    const CString& GetLoadedPath() const { return m_strLoadedPath; }

    // Colour by SkinColorIndex; 0 outside the table.
    COLORREF GetColor(int nIndex) const;
    void SetColor(int nIndex, COLORREF cr);
    // Integer scale at which pieces are drawn (1 at 100 % zoom).
    int GetScale() const { return m_nScale; }
    int GetZoom() const { return m_nZoom; }

    // Sizes in screen pixels (the image size times the scale).
    SIZE GetTreeIconSize() const;
    // Size of check-box and alarm objects in documents: a tree icon.
    SIZE GetObjectGlyphSize() const { return GetTreeIconSize(); }
    SIZE GetAttachmentIconSize() const;
    // Insets of an attachment's caption inside its icon rectangle (unscaled).
    const RECT& GetAttachmentCaptionInsets() const { return m_attachmentCaptionInsets; }

    // The normal interface font, created on first use.
    CFont* GetNormalFont();

    // Draws tree icon nIndex stretched into rect (inclusive right and bottom).
    // A null DC only measures. pBlend may be null.
    void DrawTreeIconInRect(CDC* pDC, const RECT& rect, int nIndex, const DibBlendParams* pBlend);
    // Draws the attachment icon into rect (inclusive) and returns the
    // rectangle left for its caption.
    RECT DrawAttachmentIcon(CDC* pDC, const RECT& rect, const DibBlendParams* pBlend);

    CSkin(const CSkin&) = delete;
    CSkin& operator=(const CSkin&) = delete;

protected:
    virtual bool LoadFrom(const CString& strSkinInfoPath);

private:
    void SetDefaultColors();

    CString m_strLoadedPath;
    int m_nZoom;
    int m_nScale;
    COLORREF m_colors[SkinColorCount];
    SIZE m_treeIconSize;       // image pixels
    SIZE m_attachmentIconSize; // image pixels
    RECT m_attachmentCaptionInsets;
    CString m_strNormalFontName;
    int m_nNormalFontSize; // tenths of a point
    CFont m_fontNormal;
};

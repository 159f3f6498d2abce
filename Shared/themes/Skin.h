#pragma once

#include "Shared/framework/CFont.h"
#include "Shared/framework/CString.h"
#include "Shared/themes/SkinPieces.h"

#include <memory>
#include <windows.h>

class CConfigFile;
class CDC;
class CDibImage;
class CSkinList;
class CSkinReader;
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

// The skin's interface fonts.
enum SkinFontIndex
{
    SkinFontNormal = 0,
    SkinFontBold = 1,
    SkinFontStrike = 2,
    SkinFontBoldStrike = 3,
    SkinFontMenu = 4,
    SkinFontEdit = 5,
    SkinFontTitle = 6,
    SkinFontHint = 7,
    SkinFontCount = 8
};

// Font faces and sizes of the description; sizes in tenths of a point.
enum SkinFontSpec
{
    SkinSpecNormal = 0,
    SkinSpecMenu = 1,
    SkinSpecEdit = 2,
    SkinSpecTitle = 3,
    SkinSpecHint = 4,
    SkinSpecCount = 5
};

// A colour function run over every pixel and skin colour: byte 0 red, 1
// green, 2 blue, 3 alpha (or zero), changed in place.
using SkinPixelFunction = void (*)(COLORREF* pColor, void* pUserData);

// One button of a toolbar as the skin draws it; the toolbar control fills
// these records.
struct SkinToolbarButton
{
    int id = 0;    // -1 separator; ids start at 1
    int image = 0; // strip image drawn and measured; 0 or one the strip lacks: the id's
    CString text;
    COLORREF color = 0xFEFFFF; // colour bar; 0xFEFFFF none
    bool enabled = true;
    bool hot = false;
    bool checked = false;
};

class CSkin;

// One pane of a status bar: the skin asks it for its width and lets it draw
// its content into the rectangle the skin computed inside its section.
class SkinStatusPane
{
public:
    virtual ~SkinStatusPane() = default;
    // Pixels; nAvailable is the room between the bar's end pieces.
    virtual int GetWidth(int nAvailable, CSkin* pSkin) = 0;
    virtual void Draw(CDC* pDC, const RECT& rect, CSkin* pSkin) = 0;
};

// The status bar that a window frame draws at its bottom; the panes are not owned.
struct SkinStatusBar
{
    SkinStatusPane* const* panes = nullptr;
    int count = 0;
    bool visible = true;
};

// Everything a skin load produces. A load fills a new one and the skin takes
// it only when the load succeeded, so windows never draw from a half-loaded skin.
struct CSkinData
{
    CSkinData();
    ~CSkinData();
    CSkinData(const CSkinData&) = delete;
    CSkinData& operator=(const CSkinData&) = delete;

    CString skinName;
    CString skinFolder;
    int scrollBarWidth = 0;
    int buttonHeight = 0;
    int distBetweenControls = 0;
    int distBetweenCtlAndBorder = 0;
    int distBetweenStatusbarSections = 0;
    COLORREF colors[SkinColorCount] = {};
    CString fontFaces[SkinSpecCount];
    int fontSizes[SkinSpecCount] = {};
    bool titleFontBold = true;
    CFont fonts[SkinFontCount];
    LOGFONTW editLogFont = {};
    SkinPieces pieces;
    std::unique_ptr<CDibImage> image;
    bool imageHasAlpha = false;
};

// The loaded skin from which every skinned control draws. One object per
// process, published for its lifetime (GetSkin). UI thread only.
class CSkin
{
public:
    CSkin();
    virtual ~CSkin();

    static CSkin* GetSkin();

    // Hooks of the window layer: redrawing every window after a skin change,
    // and showing a message to the user. Null hooks do nothing.
    using RefreshWindowsHook = void (*)();
    using MessageHook = void (*)(const CString& strText);
    static void SetWindowHooks(RefreshWindowsHook pRefresh, MessageHook pMessage);

    // ---- virtual operations (slot order) ----
    virtual SIZE GetToolbarButtonSize(bool bSmallBar, int nButtonId, bool bUnscaled) const;
    // Status icon piece; the engine skin has none (empty rectangle).
    virtual RECT GetIconRect(int nIconIndex) const;
    virtual void DrawToolbarButton(bool bSmallBar, CDC* pDC, POINT point, int nId, const CString& strText,
                                   COLORREF crColor, bool bEnabled, bool bHot, bool bChecked, bool bMouseDown);
    // Reads the product's own keys into pending members; committed by
    // CommitProductSettings when the whole load succeeds.
    virtual bool LoadProductSettings(const CString& strSkinFilePath, CConfigFile& config);
    virtual void ApplyPixelFunction(SkinPixelFunction pfn, void* pUserData);
    virtual bool IsWideToolbarButton(bool bSmallBar, int nButtonId) const;

    // ---- loading ----
    // Loads the skin or theme variant strThemeName (from pList's entry nIndex
    // when a list is given), else the default skin. False only when the
    // default skin cannot be loaded either; the skin shown before stays.
    bool Load(const CString& strThemeName, bool bRefreshWindows, CSkinList* pList = nullptr, int nIndex = -1);
    bool LoadFromFile(const CString& strIniPath, const CString& strThemeName, bool bRefreshWindows);
    // Refreshes the DPI caches and the zoom; true when the zoom changed.
    bool UpdateScale();
    void CreateFonts();
    // Creates font at the skin's zoom; a ".ttf" face names a font file in
    // the skin folder or the system fonts folder. Falls back to 9-point
    // "MS Shell Dlg".
    void CreateSkinFont(CFont& font, const CString& strFace, int nSizeTenths, bool bBold, bool bStrikeOut,
                        const CString& strSkinFolder);

    // ---- theme effects ----
    void ApplyThemeEffects(const CString& strList);
    void ApplyThemeEffect(const CString& strEffect);

    // ---- state ----
    bool IsLoaded() const { return m_bLoaded; }
    const CString& GetSkinName() const { return m_pData->skinName; }
    const CString& GetThemeName() const { return m_strThemeName; }
    const CString& GetSkinFilePath() const { return m_strSkinFilePath; }
    const CString& GetLoadedPath() const { return m_strSkinFilePath; }
    const CString& GetSkinFolder() const { return m_pData->skinFolder; }
    int GetScale() const { return m_nScale; }
    int GetZoom() const { return m_nZoom; }
    int GetRoundedZoom() const { return m_nRoundedZoom; }
    const SkinPieces& GetPieces() const { return m_pData->pieces; }
    const CDibImage* GetImage() const { return m_pData->image.get(); }
    bool ImageHasAlpha() const { return m_pData->imageHasAlpha; }
    int GetScrollBarWidth() const { return m_pData->scrollBarWidth; }
    int GetButtonHeight() const { return m_pData->buttonHeight; }
    int GetDistBetweenControls() const { return m_pData->distBetweenControls; }
    int GetDistBetweenCtlAndBorder() const { return m_pData->distBetweenCtlAndBorder; }
    int GetDistBetweenStatusbarSections() const { return m_pData->distBetweenStatusbarSections; }
    const CString& GetFontFace(int nSpec) const { return m_pData->fontFaces[nSpec]; }
    int GetFontSize(int nSpec) const { return m_pData->fontSizes[nSpec]; }
    bool IsTitleFontBold() const { return m_pData->titleFontBold; }
    int GetTableGlassPercent() const { return m_pData->pieces.tableGlassPercent; }

    // Colour by SkinColorIndex; 0 outside the table.
    COLORREF GetColor(int nIndex) const;
    void SetColor(int nIndex, COLORREF cr);

    // ---- fonts (created on first use when no load made them) ----
    CFont* GetFont(int nIndex);
    CFont* GetNormalFont() { return GetFont(SkinFontNormal); }
    CFont* GetBoldFont() { return GetFont(SkinFontBold); }
    CFont* GetStrikeFont() { return GetFont(SkinFontStrike); }
    CFont* GetBoldStrikeFont() { return GetFont(SkinFontBoldStrike); }
    CFont* GetMenuFont() { return GetFont(SkinFontMenu); }
    CFont* GetEditFont() { return GetFont(SkinFontEdit); }
    CFont* GetHintFont() { return GetFont(SkinFontHint); }
    const LOGFONTW& GetEditLogFont();

    // ---- sizes in screen pixels (image size times the scale) ----
    SIZE GetTreeIconSize() const;
    SIZE GetObjectGlyphSize() const { return GetTreeIconSize(); }
    SIZE GetAttachmentIconSize() const;
    // Insets of an attachment's caption inside its icon rectangle (unscaled).
    const RECT& GetAttachmentCaptionInsets() const { return m_pData->pieces.attachmentCaptionInsets; }

    // ---- drawing: a null DC only measures; an empty image draws nothing ----
    RECT DrawNinePart(const SkinElementMetrics& element, CDC* pDC, const RECT& dest, const DibBlendParams* pBlend);
    void DrawHintBackground(CDC* pDC, const RECT& rect);
    void GetHintTextMargins(int* pLeft, int* pRight, int* pTop, int* pBottom) const;
    RECT DrawSelectionBar(CDC* pDC, const RECT& rect, bool bFocused, bool bMultiSelection);
    void GetSelectionBarMargins(int* pTop, int* pBottom, int* pLeft, int* pRight) const;

    void DrawWindowFrame(CDC* pDC, const RECT& wndRect, bool bHasMinMax, const bool hover[3], const bool pressed[3],
                         bool bMaximized, const CString& strCaption, int nIconIndex, bool bActive,
                         const SkinStatusBar* pStatusBar);
    int HitTestTitleBar(const RECT& titleRect, bool bHasMinMax, POINT point) const;
    RECT GetTitleButtonsRect(RECT* pOut, const RECT& wndRect, bool bHasMinMax) const;
    RECT GetClientAreaRect(const RECT& rect, bool bHasStatusBar, bool bMaximized) const;
    int GetBottomFrameHeight(bool bMaximized, bool bHasStatusBar) const;
    void DrawStatusBar(CDC* pDC, const RECT& rect, SkinStatusPane* const* pPanes, int nCount, bool bGrip);

    int GetToolbarHeight(bool bSmallBar) const;
    // The strip image a button shows: nImage when the strip holds it, else nId.
    int GetToolbarImage(bool bSmallBar, int nId, int nImage) const;
    RECT GetToolbarButtonsArea(bool bSmallBar, const RECT& barRect) const;
    void GetToolbarArrowStates(bool bSmallBar, bool bPressed, int nMouseX, int nCount, int nFirst,
                               const RECT& barRect, const SkinToolbarButton* pButtons, int* pLeft, int* pRight,
                               bool bRightAligned) const;
    void DrawToolbarBackground(bool bSmallBar, CDC* pDC, const RECT& barRect, int nLeftState, int nRightState);
    void DrawToolbarButtons(bool bSmallBar, CDC* pDC, const RECT& barRect, const SkinToolbarButton* pButtons,
                            int nCount, int nFirst, bool bRightAligned, bool bMouseDown);
    RECT GetToolbarButtonPieceRect(bool bSmallBar, int nId, bool bEnabled, bool bHot, bool bChecked,
                                   bool bMouseDown) const;
    int ToolbarButtonFromPoint(bool bSmallBar, const RECT& barRect, const SkinToolbarButton* pButtons, int nCount,
                               int nFirst, POINT point, bool bRightAligned) const;
    RECT GetToolbarButtonRect(const RECT& barRect, bool bSmallBar, const SkinToolbarButton* pButtons, int nEnd,
                              int nStart, int nId, bool bRightAligned) const;

    int GetVScrollMinThumb() const;
    int GetHScrollMinThumb() const { return GetVScrollMinThumb(); }
    // Thumb length, travel and position (pixels from the bar's start).
    void CalcVScrollThumb(int nLength, int nMin, int nMax, int nPage, int nPos, int* pThumb, int* pTravel,
                          int* pThumbPos) const;
    void CalcHScrollThumb(int nLength, int nMin, int nMax, int nPage, int nPos, int* pThumb, int* pTravel,
                          int* pThumbPos) const;
    int HitTestVScrollBar(const RECT& rect, POINT point, int nMin, int nMax, int nPage, int nPos) const;
    int HitTestHScrollBar(const RECT& rect, POINT point, int nMin, int nMax, int nPage, int nPos) const;
    void DrawVScrollBar(CDC* pDC, const RECT& rect, bool bEnabled, int nHotPart, bool bPressed, int nMin, int nMax,
                        int nPage, int nPos);
    void DrawHScrollBar(CDC* pDC, const RECT& rect, bool bEnabled, int nHotPart, bool bPressed, int nMin, int nMax,
                        int nPage, int nPos);

    int GetButtonWidth(CDC* pDC, const CString& strText, bool bNoPrefix, int nImageIndex, bool bDropDown);
    void DrawButton(CDC* pDC, const RECT& rect, const CString& strText, int nState, bool bPressed, bool bDisabled,
                    int nImageIndex, int nAlignment, bool bNoPrefix, bool bDropDown, COLORREF crColor);
    void DrawCheckBoxGlyph(CDC* pDC, const RECT& rect, bool bRadio, bool bChecked, bool bHot, bool bPressed,
                           bool bDisabled);
    RECT DrawMenuBarBackground(CDC* pDC, const RECT& rect, bool bActive);
    void DrawMenuIcon(CDC* pDC, POINT point, int nIndex, bool bHighlighted, bool bDisabled);
    void DrawSplitter(CDC* pDC, const RECT& rect, bool bHorizontalPieces, bool bPressed, bool bHot);
    SIZE GetSeparatorMinSize(bool bHorizontal) const;
    void DrawSeparator(CDC* pDC, const RECT& rect, bool bHorizontal);
    void DrawInnerBorder(CDC* pDC, const RECT& rect, bool bFocused, bool bWithGridHeader);
    void DrawInnerBorderPlain(CDC* pDC, const RECT& rect, bool bFocused) { DrawInnerBorder(pDC, rect, bFocused, false); }
    RECT GetGridClientRect(CDC* pDC, const RECT& rect, bool bFocused);
    void DrawGridHeaderSeparator(CDC* pDC, const RECT& rect, int x, bool bFocused);
    void DrawSortArrowPiece(CDC* pDC, const RECT& cellRect, bool bFocused, bool bAscending);
    void DrawTreeIcon(CDC* pDC, POINT point, int nIndex);
    // Draws tree icon nIndex stretched into rect (inclusive right and bottom).
    void DrawTreeIconInRect(CDC* pDC, const RECT& rect, int nIndex, const DibBlendParams* pBlend);
    bool CopyTreeIcon(int nIndex, CDibImage& target) const;
    // A copy of a piece, clipped to the image; false when nothing is left.
    bool CopyImagePart(const RECT& rect, CDibImage& target) const;
    // Draws the attachment icon into rect (inclusive) and returns the
    // rectangle left for its caption.
    RECT DrawAttachmentIcon(CDC* pDC, const RECT& rect, const DibBlendParams* pBlend);

    // A piece clipped to the image (empty when nothing of it lies inside).
    RECT ClipToImage(const RECT& piece) const;

    CSkin(const CSkin&) = delete;
    CSkin& operator=(const CSkin&) = delete;

protected:
    // Called when a load succeeded and its data became the skin's.
    virtual void CommitProductSettings() {}
    // Pieces of the load in progress (or of the skin when none is running).
    CSkinData& Target() { return m_pPending != nullptr ? *m_pPending : *m_pData; }
    void DrawPiece(CDC* pDC, const RECT& piece, int x, int y, const DibBlendParams* pBlend = nullptr);
    void StretchPiece(CDC* pDC, const RECT& piece, const RECT& dest, const DibBlendParams* pBlend = nullptr);
    DibBlendParams MakeBlend(COLORREF crKey) const;

private:
    bool ReadSkin(CSkinData& data, CConfigFile& config, const CString& strPath);
    bool ReadSkinPieces(CSkinData& data, CSkinReader& reader);
    void ApplyThemeVariant(CConfigFile& config, const CString& strThemeName);
    void RunPixelFunction(CSkinData& data, SkinPixelFunction pfn, void* pUserData);
    void DrawToolbarWideButton(const SkinToolbarPieces& bar, CDC* pDC, POINT point, int nWide, const RECT& piece,
                               const CString& strText, bool bShift);
    void DrawScrollBar(CDC* pDC, const RECT& rect, bool bVertical, bool bEnabled, int nHotPart, bool bPressed,
                       int nMin, int nMax, int nPage, int nPos);
    void DrawScrollPiece(CDC* pDC, bool bVertical, int nState, int nPart, int nAt, int nLength, const RECT& rect);

    bool m_bLoaded = false;
    CString m_strThemeName;
    CString m_strSkinFilePath;
    int m_nRoundedZoom = 100;
    int m_nZoom = 100;
    int m_nScale = 1;
    std::unique_ptr<CSkinData> m_pData;
    CSkinData* m_pPending = nullptr; // the data a load is filling
};

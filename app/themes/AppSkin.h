#pragma once

#include "Shared/themes/Skin.h"

// What a folder-view card asks of its item.
class ICardItem
{
public:
    virtual ~ICardItem() = default;
    virtual int GetCardIconCount() const = 0;
    // Tree-icon index of icon n (0-based).
    virtual int GetCardIcon(int n) const = 0;
    // Header colour; 0xFEFFFF for the skin's header colour.
    virtual COLORREF GetCardHeaderColor() const = 0;
};

// Card tiles of one set (normal or selected). Folder top rows have five
// tiles (left, left fill, centre, fill, right); note top rows three.
struct CardTiles
{
    RECT top[5] = {};
    int topCount = 0;
    RECT middle[3] = {};
    RECT bottom[3] = {};
};

struct ProductSkinPieces
{
    RECT icons[11] = {};
    CardTiles folder[2]; // normal, selected
    CardTiles note[2];
    // Text geometry, image pixels.
    int folderHeaderTop = 0;
    int folderHeaderHeight = 0;
    int noteHeaderTop = 0;
    int noteHeaderRight = 0;
    int noteHeaderHeight = 0;
    int headerToPreview = 0;
    int previewBottom = 0;
    int textLeft = 0;
    int textRight = 0;
};

// The product's skin: status icons and the folder view's cards.
class CAppSkin : public CSkin
{
public:
    CAppSkin();
    ~CAppSkin() override;

    RECT GetIconRect(int nIconIndex) const override;
    bool LoadProductSettings(const CString& strSkinFilePath, CConfigFile& config) override;
    void ApplyPixelFunction(SkinPixelFunction pfn, void* pUserData) override;

    // Draws one card; card is inclusive.
    void DrawListCard(CDC* pDC, bool bIsFolder, const RECT& card, const CString& strHeader, const CString& strPreview,
                      const CString& strCornerText, const ICardItem& item, bool bSelected);
    SIZE GetCardMinSize() const;
    const ProductSkinPieces& GetProductPieces() const { return m_pieces; }

protected:
    void CommitProductSettings() override { m_pieces = m_pending; }

private:
    void DrawCardTiles(CDC* pDC, const CardTiles& tiles, bool bIsFolder, const RECT& card);
    void DrawCardHeader(CDC* pDC, const RECT& header, const CString& strText, const ICardItem& item);

    ProductSkinPieces m_pieces;
    ProductSkinPieces m_pending;
};

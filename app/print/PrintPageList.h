#pragma once

#include <windows.h>

#include <vector>

// The laid-out pages in page order, one enhanced metafile each; owns them.
class CPrintPageList
{
public:
    CPrintPageList() = default;
    ~CPrintPageList() { RemoveAll(); }
    CPrintPageList(const CPrintPageList&) = delete;
    CPrintPageList& operator=(const CPrintPageList&) = delete;

    void Add(HENHMETAFILE hPage) { m_pages.push_back(hPage); }
    int GetCount() const { return static_cast<int>(m_pages.size()); }
    // Null outside the list.
    HENHMETAFILE GetAt(int nPage) const
    {
        return nPage >= 0 && nPage < GetCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
    }
    void RemoveAll()
    {
        for (HENHMETAFILE hPage : m_pages)
        {
            DeleteEnhMetaFile(hPage);
        }
        m_pages.clear();
    }
    // Bytes held by the metafiles.
    size_t GetMemorySize() const
    {
        size_t n = 0;
        for (HENHMETAFILE hPage : m_pages)
        {
            n += GetEnhMetaFileBits(hPage, 0, nullptr);
        }
        return n;
    }

private:
    std::vector<HENHMETAFILE> m_pages;
};

/*
 * Keeps typed elements in raw storage, where the first m_nSize of m_nMaxSize places hold
 * constructed objects and the rest is bare memory. Growth runs from SetAtGrow, InsertAt and Append
 * through SetSize to Reallocate, which moves the elements to a new block and so ends the life of
 * old references. Serialize stores a count and leaves the elements to SerializeElements, which
 * picks its method by type at compile time. CTypedPtrArray adds only casts over a pointer array
 * and holds no state of its own.
 */
#pragma once

#include "CArchive.h"
#include "CException.h"
#include "CObject.h"
#include "CString.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Writes or reads nCount elements. Strings and types with archive operators
// use them, other trivially copyable types their raw bytes; anything else
// throws CNotSupportedException. Specialise for your own element types.
template <typename TYPE> void SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount)
{
    // Pointers are sorted out first because they are trivially copyable, and the raw branch would
    // store their addresses.
    if constexpr (std::is_pointer_v<TYPE>)
    {
        (void)ar;
        (void)pElements;
        (void)nCount;
        AfxThrowNotSupportedException();
    }
    else if constexpr (requires(CArchive& a, TYPE& t) {
                           // Both operators must exist; a type with only one of them falls through
                           // to the branches below.
                           a << t;
                           a >> t;
                       })
    {
        for (INT_PTR i = 0; i < nCount; ++i)
        {
            if (ar.IsStoring())
            {
                ar << pElements[i];
            }
            else
            {
                ar >> pElements[i];
            }
        }
    }
    else if constexpr (std::is_trivially_copyable_v<TYPE>)
    {
        // The raw bytes include any padding, so the stored form follows the type's layout in
        // memory and changes with it.
        for (INT_PTR i = 0; i < nCount; ++i)
        {
            if (ar.IsStoring())
            {
                ar.Write(&pElements[i], sizeof(TYPE));
            }
            else if (ar.Read(&pElements[i], sizeof(TYPE)) != sizeof(TYPE))
            {
                // Read reports a short count without throwing, so a truncated element has to be
                // turned into an exception here.
                AfxThrowArchiveException(CArchiveException::endOfFile);
            }
        }
    }
    else
    {
        (void)ar;
        (void)pElements;
        (void)nCount;
        // Thrown at run time, not refused at compile time: Serialize is virtual and gets compiled
        // even for arrays that are never stored. An empty array throws here as well.
        AfxThrowNotSupportedException();
    }
}

// A growable array of elements that are constructed, moved and destroyed
// properly, so elements may own memory. Indexes are 0-based; a bad index
// throws CInvalidArgException. Element references and GetData() stay valid
// only until the array changes size.
template <typename TYPE, typename ARG_TYPE = const TYPE&> class CArray : public CObject
{
public:
    CArray() noexcept = default;
    CArray(const CArray& src) : CObject()
    {
        // Starts from an empty array, so each element is copy-constructed. The growth step is not
        // copied, whereas a move takes it along.
        Copy(src);
    }
    CArray(CArray&& src) noexcept
        : CObject(), m_pData(src.m_pData), m_nSize(src.m_nSize), m_nMaxSize(src.m_nMaxSize), m_nGrowBy(src.m_nGrowBy)
    {
        // Leaves the source empty but usable; otherwise both destructors would free the same
        // block.
        src.m_pData = nullptr;
        src.m_nSize = 0;
        src.m_nMaxSize = 0;
    }
    ~CArray() override
    {
        Destroy();
    }

    CArray& operator=(const CArray& src)
    {
        if (this != &src)
        {
            Copy(src);
        }
        return *this;
    }
    CArray& operator=(CArray&& src) noexcept
    {
        // Without this test a self-move would destroy the very block it is about to take over.
        if (this != &src)
        {
            Destroy();
            m_pData = src.m_pData;
            m_nSize = src.m_nSize;
            m_nMaxSize = src.m_nMaxSize;
            m_nGrowBy = src.m_nGrowBy;
            src.m_pData = nullptr;
            src.m_nSize = 0;
            src.m_nMaxSize = 0;
        }
        return *this;
    }

    INT_PTR GetSize() const noexcept { return m_nSize; }
    INT_PTR GetCount() const noexcept { return m_nSize; }
    BOOL IsEmpty() const noexcept { return m_nSize == 0; }
    INT_PTR GetUpperBound() const noexcept { return m_nSize - 1; }

    // New elements are value-initialised; nGrowBy -1 keeps the current step
    // (0 or -1 means a step that grows with the size).
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        if (nNewSize < 0)
        {
            AfxThrowInvalidArgException();
        }
        if (nGrowBy >= 0)
        {
            m_nGrowBy = nGrowBy;
        }
        if (nNewSize > m_nMaxSize)
        {
            Reallocate(GrownCapacity(nNewSize));
        }
        for (INT_PTR i = m_nSize; i < nNewSize; ++i)
        {
            ::new (static_cast<void*>(m_pData + i)) TYPE();
            // Counted one by one, so if a constructor throws the array owns exactly the elements
            // already built.
            m_nSize = i + 1;
        }
        // After growing, this range is empty. When shrinking, the tail is destroyed but its memory
        // is kept for later growth; FreeExtra gives it back.
        DestroyRange(nNewSize, m_nSize);
        m_nSize = nNewSize;
    }

    void FreeExtra()
    {
        if (m_nSize != m_nMaxSize)
        {
            // With no elements left the capacity becomes 0 and the block is released altogether.
            Reallocate(m_nSize);
        }
    }

    void RemoveAll() noexcept
    {
        // Gives up the memory too, unlike SetSize(0), and keeps the growth step.
        Destroy();
    }

    const TYPE& GetAt(INT_PTR nIndex) const { return m_pData[CheckIndex(nIndex)]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_pData[CheckIndex(nIndex)]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_pData[CheckIndex(nIndex)] = newElement; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return m_pData[CheckIndex(nIndex)]; }
    TYPE& ElementAt(INT_PTR nIndex) { return m_pData[CheckIndex(nIndex)]; }
    const TYPE& operator[](INT_PTR nIndex) const { return m_pData[CheckIndex(nIndex)]; }
    TYPE& operator[](INT_PTR nIndex) { return m_pData[CheckIndex(nIndex)]; }

    const TYPE* GetData() const noexcept { return m_pData; }
    TYPE* GetData() noexcept { return m_pData; }

    // Sets the element, growing the array when nIndex is past the end.
    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
    {
        if (nIndex < 0)
        {
            AfxThrowInvalidArgException();
        }
        if (nIndex >= m_nSize)
        {
            TYPE value(newElement); // newElement may live in this array
            // Setting index 7 in an array of 3 makes the size 8, with elements 3 to 6
            // value-initialised.
            SetSize(nIndex + 1);
            m_pData[nIndex] = std::move(value);
            return;
        }
        m_pData[nIndex] = newElement;
    }

    // Returns the index of the new element.
    INT_PTR Add(ARG_TYPE newElement)
    {
        // The current size is one past the last index, so SetAtGrow takes its growing branch.
        INT_PTR nIndex = m_nSize;
        SetAtGrow(nIndex, newElement);
        return nIndex;
    }

    // Returns the index of the first appended element.
    INT_PTR Append(const CArray& src)
    {
        INT_PTR nOldSize = m_nSize;
        if (this == &src)
        {
            // Without a copy the loop bound src.m_nSize would already be the enlarged size, and
            // the loop would run past the end.
            CArray copy(src);
            return Append(copy);
        }
        SetSize(m_nSize + src.m_nSize);
        for (INT_PTR i = 0; i < src.m_nSize; ++i)
        {
            m_pData[nOldSize + i] = src.m_pData[i];
        }
        return nOldSize;
    }

    void Copy(const CArray& src)
    {
        if (this == &src)
        {
            return;
        }
        // New places are copy-constructed, not value-initialised first.
        if (src.m_nSize > m_nMaxSize)
        {
            Reallocate(GrownCapacity(src.m_nSize));
        }
        // Existing elements are assigned and missing ones constructed. Copying 8 elements into 5
        // assigns five and constructs three; copying 2 into 5 assigns two and destroys three.
        const INT_PTR nCommon = m_nSize < src.m_nSize ? m_nSize : src.m_nSize;
        for (INT_PTR i = 0; i < nCommon; ++i)
        {
            m_pData[i] = src.m_pData[i];
        }
        for (INT_PTR i = m_nSize; i < src.m_nSize; ++i)
        {
            ::new (static_cast<void*>(m_pData + i)) TYPE(src.m_pData[i]);
            m_nSize = i + 1;
        }
        DestroyRange(src.m_nSize, m_nSize);
        m_nSize = src.m_nSize;
    }

    // Inserts nCount copies at nIndex; an index past the end grows the array
    // first (the gap is value-initialised).
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount < 0)
        {
            AfxThrowInvalidArgException();
        }
        // A count of 0 changes nothing, even when nIndex lies past the end.
        if (nCount == 0)
        {
            return;
        }
        TYPE value(newElement); // newElement may live in this array
        OpenGap(nIndex, nCount);
        for (INT_PTR i = 0; i < nCount; ++i)
        {
            // Plain assignment is right here because OpenGap leaves constructed elements in the
            // gap.
            m_pData[nIndex + i] = value;
        }
    }

    void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray)
    {
        if (pNewArray == nullptr || nStartIndex < 0)
        {
            AfxThrowInvalidArgException();
        }
        if (pNewArray->m_nSize == 0)
        {
            return;
        }
        if (pNewArray == this)
        {
            // Opening the gap would shift the very elements that are still to be copied.
            CArray copy(*this);
            InsertAt(nStartIndex, &copy);
            return;
        }
        OpenGap(nStartIndex, pNewArray->m_nSize);
        for (INT_PTR i = 0; i < pNewArray->m_nSize; ++i)
        {
            m_pData[nStartIndex + i] = pNewArray->m_pData[i];
        }
    }

    // Removes nCount elements from nIndex; the range must lie in the array.
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        // Comparing with m_nSize - nIndex avoids the overflow that nIndex + nCount could cause. An
        // index equal to the size passes only with a count of 0.
        if (nIndex < 0 || nCount < 0 || nIndex > m_nSize || nCount > m_nSize - nIndex)
        {
            AfxThrowInvalidArgException();
        }
        // The tail moves down in ascending order, so no element is overwritten before it has
        // moved. Removing 2 at index 1 from a b c d e moves d and e to places 1 and 2, and places
        // 3 and 4 are then destroyed.
        for (INT_PTR i = nIndex + nCount; i < m_nSize; ++i)
        {
            m_pData[i - nCount] = std::move(m_pData[i]);
        }
        DestroyRange(m_nSize - nCount, m_nSize);
        m_nSize -= nCount;
    }

    // Count then elements (see SerializeElements).
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
        {
            ar.WriteCount(static_cast<DWORD_PTR>(m_nSize));
            SerializeElements<TYPE>(ar, m_pData, m_nSize);
            return;
        }
        DWORD_PTR nCount = ar.ReadCount();
        // Every stored element takes at least one byte: refuse counts the
        // data cannot hold before allocating for them (a count above the
        // signed range turns negative and is refused too).
        if (!ar.CanHold(static_cast<LONGLONG>(nCount), 1))
        {
            AfxThrowArchiveException(CArchiveException::endOfFile);
        }
        // Elements already in the array are kept up to the new size and then read over, so loading
        // replaces the contents.
        SetSize(static_cast<INT_PTR>(nCount));
        SerializeElements<TYPE>(ar, m_pData, m_nSize);
    }

    TYPE* begin() noexcept { return m_pData; }
    TYPE* end() noexcept { return m_pData + m_nSize; }
    const TYPE* begin() const noexcept { return m_pData; }
    const TYPE* end() const noexcept { return m_pData + m_nSize; }

protected:
    // Hands the index back so that an accessor can check and use it in one expression.
    INT_PTR CheckIndex(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nSize)
        {
            AfxThrowInvalidArgException();
        }
        return nIndex;
    }

private:
    INT_PTR GrownCapacity(INT_PTR nNeeded) const
    {
        INT_PTR nGrowBy = m_nGrowBy;
        if (nGrowBy <= 0)
        {
            // An eighth of the size, held between 4 and 1024: below 40 elements the step is 4, at
            // 100 it is 12, and from 8192 on it is 1024.
            nGrowBy = m_nSize / 8;
            nGrowBy = nGrowBy < 4 ? 4 : (nGrowBy > 1024 ? 1024 : nGrowBy);
        }
        INT_PTR nNew = m_nMaxSize + nGrowBy;
        // A jump larger than the step gets exactly what it needs: capacity 10 with 50 needed gives
        // 50.
        return nNew < nNeeded ? nNeeded : nNew;
    }

    // Moves the elements into a block of nCapacity (>= m_nSize) elements.
    void Reallocate(INT_PTR nCapacity)
    {
        TYPE* pNew = nullptr;
        if (nCapacity > 0)
        {
            // The division keeps the byte count from wrapping. This failure and the one below come
            // before any element has moved, so the array is then unchanged.
            if (static_cast<size_t>(nCapacity) > static_cast<size_t>(PTRDIFF_MAX) / sizeof(TYPE))
            {
                AfxThrowMemoryException();
            }
            pNew = static_cast<TYPE*>(::operator new(static_cast<size_t>(nCapacity) * sizeof(TYPE), std::nothrow));
            if (pNew == nullptr)
            {
                AfxThrowMemoryException();
            }
        }
        // Elements are move-constructed and not copied as bytes, since they may own memory or
        // point into themselves. Each old one is destroyed at once, leaving the old block bare
        // when it is freed.
        for (INT_PTR i = 0; i < m_nSize; ++i)
        {
            ::new (static_cast<void*>(pNew + i)) TYPE(std::move(m_pData[i]));
            m_pData[i].~TYPE();
        }
        ::operator delete(m_pData);
        m_pData = pNew;
        m_nMaxSize = nCapacity;
    }

    // Makes room for nCount elements at nIndex, leaving value-initialised
    // elements there.
    void OpenGap(INT_PTR nIndex, INT_PTR nCount)
    {
        // Nothing has to shift here. With size 3, index 5 and count 2 the size becomes 7, and
        // places 3 and 4 are the value-initialised gap.
        if (nIndex >= m_nSize)
        {
            SetSize(nIndex + nCount);
            return;
        }
        INT_PTR nOldSize = m_nSize;
        SetSize(m_nSize + nCount);
        // Runs from the end because the ranges may overlap: opening one place at 0 in a b c in
        // ascending order would overwrite b with a before b had moved.
        for (INT_PTR i = nOldSize - 1; i >= nIndex; --i)
        {
            m_pData[i + nCount] = std::move(m_pData[i]);
        }
        // The moved-from elements may hold leftover values, so each place in the gap is reset.
        for (INT_PTR i = nIndex; i < nIndex + nCount; ++i)
        {
            m_pData[i] = TYPE();
        }
    }

    void DestroyRange(INT_PTR nFrom, INT_PTR nTo) noexcept
    {
        // An empty range does nothing, which SetSize and Copy rely on after growing.
        for (INT_PTR i = nFrom; i < nTo; ++i)
        {
            m_pData[i].~TYPE();
        }
    }

    void Destroy() noexcept
    {
        DestroyRange(0, m_nSize);
        ::operator delete(m_pData);
        // Cleared because the object lives on after RemoveAll and move assignment, and the
        // destructor will come through here again.
        m_pData = nullptr;
        m_nSize = 0;
        m_nMaxSize = 0;
    }

    // Null exactly when the capacity is 0.
    TYPE* m_pData = nullptr;
    INT_PTR m_nSize = 0;
    // Places from m_nSize up to here are unconstructed and must be built with placement new, not
    // assigned.
    INT_PTR m_nMaxSize = 0;
    // Zero lets GrownCapacity derive the step from the size; a positive value is a fixed step.
    INT_PTR m_nGrowBy = 0;
};

// Stores TYPE pointers in a pointer array (CPtrArray, CObArray) with typed access.
template <typename BASE_CLASS, typename TYPE> class CTypedPtrArray : public BASE_CLASS
{
public:
    // The cast is unchecked, so the array must hold nothing but pointers that really are of type
    // TYPE.
    TYPE GetAt(INT_PTR nIndex) const { return static_cast<TYPE>(BASE_CLASS::GetAt(nIndex)); }
    // Reinterprets the slot itself, so assigning through the reference changes the array. No
    // pointer adjustment takes place: over CObArray, the CObject base must lie at the start of the
    // pointed-to class.
    TYPE& ElementAt(INT_PTR nIndex) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(nIndex)); }
    // The typed versions hide the base's methods of the same name, so a plain void* or CObject* is
    // not accepted through this class.
    void SetAt(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
    void SetAtGrow(INT_PTR nIndex, TYPE newElement) { BASE_CLASS::SetAtGrow(nIndex, newElement); }
    INT_PTR Add(TYPE newElement) { return BASE_CLASS::Add(newElement); }
    INT_PTR Append(const CTypedPtrArray& src) { return BASE_CLASS::Append(src); }
    void Copy(const CTypedPtrArray& src) { BASE_CLASS::Copy(src); }
    void InsertAt(INT_PTR nIndex, TYPE newElement, INT_PTR nCount = 1)
    {
        BASE_CLASS::InsertAt(nIndex, newElement, nCount);
    }
    void InsertAt(INT_PTR nStartIndex, const CTypedPtrArray* pNewArray)
    {
        BASE_CLASS::InsertAt(nStartIndex, pNewArray);
    }
    TYPE operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
    // Views the whole block as TYPE pointers under the same condition as ElementAt; the result is
    // valid until the size changes.
    TYPE* GetData() { return reinterpret_cast<TYPE*>(BASE_CLASS::GetData()); }
    const TYPE* GetData() const { return reinterpret_cast<const TYPE*>(BASE_CLASS::GetData()); }
};

using CStringArray = CArray<CString, const CString&>;
using CByteArray = CArray<BYTE, BYTE>;
using CWordArray = CArray<WORD, WORD>;
using CDWordArray = CArray<DWORD, DWORD>;
using CUIntArray = CArray<UINT, UINT>;
using CPtrArray = CArray<void*, void*>;
using CObArray = CArray<CObject*, CObject*>;

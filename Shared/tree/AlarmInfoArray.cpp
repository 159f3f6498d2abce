/*
 * Copies, compares and searches a list of alarms and moves it through archives and byte buffers.
 * LoadFromBuffer and SaveToBuffer put a memory file and an archive around the bytes and go through
 * SerializeChecked, which turns an exception from Load or Store into false. Errors there reach the
 * caller only as that result, so it has to be tested.
 */
#include "AlarmInfoArray.h"

#include "Shared/core/ByteBuffer.h"
#include "Shared/core/Logger.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"

#include <climits>

void CAlarmInfoArray::Copy(const CAlarmInfoArray& src)
{
    if (this == &src)
    {
        return;
    }
    SetSize(src.GetSize());
    for (INT_PTR i = 0; i < src.GetSize(); ++i)
    {
        ElementAt(i).Copy(src[i]);
    }
}

bool CAlarmInfoArray::IsEqual(const CAlarmInfoArray& other) const
{
    if (GetSize() != other.GetSize())
    {
        return false;
    }
    for (INT_PTR i = 0; i < GetSize(); ++i)
    {
        if (!GetAt(i).IsEqual(other[i]))
        {
            return false;
        }
    }
    return true;
}

int CAlarmInfoArray::FindByNumber(int nNumber) const
{
    for (INT_PTR i = 0; i < GetSize(); ++i)
    {
        if (GetAt(i).m_nNumber == nNumber)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CAlarmInfoArray::RemoveTextAlarms()
{
    // Runs backwards, so a removal shifts only elements that were already visited.
    for (INT_PTR i = GetSize() - 1; i >= 0; --i)
    {
        if (GetAt(i).m_nNumber != 1)
        {
            RemoveAt(i);
        }
    }
}

void CAlarmInfoArray::Serialize(CArchive& ar)
{
    SerializeChecked(ar);
}

bool CAlarmInfoArray::SerializeChecked(CArchive& ar)
{
    try
    {
        if (ar.IsStoring())
        {
            Store(ar);
        }
        else
        {
            Load(ar);
        }
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on serializing alarm array information.");
        return false;
    }
}

void CAlarmInfoArray::Store(CArchive& ar)
{
    ar << static_cast<int>(GetSize());
    for (INT_PTR i = 0; i < GetSize(); ++i)
    {
        ElementAt(i).Serialize(ar);
    }
}

void CAlarmInfoArray::Load(CArchive& ar)
{
    // The old list goes before the count is read, so a failed load does not bring it back.
    RemoveAll();
    int nCount = 0;
    ar >> nCount;
    if (nCount < 0)
    {
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
    // Added one by one: a count larger than the data fails at the first
    // missing alarm without allocating for the rest.
    for (int i = 0; i < nCount; ++i)
    {
        CAlarmInfo alarm;
        alarm.Serialize(ar);
        Add(alarm);
    }
}

bool CAlarmInfoArray::LoadFromBuffer(const CByteBuffer& buffer)
{
    if (buffer.GetSize() == 0)
    {
        return true;
    }
    try
    {
        // The memory file takes a 32-bit size; a larger block is refused here so that the cast
        // below cannot cut it short. The exception ends in this method's own catch.
        if (buffer.GetSize() > UINT_MAX)
        {
            AfxThrowArchiveException(CArchiveException::badIndex);
        }
        // The file only reads from the block.
        CMemFile file(const_cast<BYTE*>(buffer.GetData()), static_cast<UINT>(buffer.GetSize()), 0);
        CArchive ar(&file, CArchive::load, 4096);
        bool bOk = SerializeChecked(ar);
        ar.Close();
        return bOk;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on laoding alarm infrormation");
        return false;
    }
}

bool CAlarmInfoArray::SaveToBuffer(CByteBuffer& buffer)
{
    buffer.Free();
    try
    {
        CMemFile file(1024);
        bool bOk = false;
        {
            CArchive ar(&file, CArchive::store, 4096);
            bOk = SerializeChecked(ar);
            if (bOk)
            {
                // Closing writes out what the archive still buffers, which has to happen before
                // the length is taken below.
                ar.Close();
            }
            else
            {
                ar.Abort();
            }
        }
        ULONGLONG nLength = file.GetLength();
        // An empty list still stores its four-byte count, so it saves as four bytes and not as an
        // empty buffer.
        if (!bOk || nLength == 0)
        {
            return false;
        }
        if (buffer.Resize(nLength) == nullptr)
        {
            AfxThrowMemoryException();
        }
        file.SeekToBegin();
        file.Read(buffer.GetData(), static_cast<UINT>(nLength));
        return true;
    }
    catch (...)
    {
        // The buffer may already have been resized when the exception came, so it is emptied
        // again.
        buffer.Free();
        LogPrintf(L"Error: General exception caught on saving alarm infrormation");
        return false;
    }
}

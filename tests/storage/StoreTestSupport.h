#pragma once

#include "Shared/core/ByteBuffer.h"
#include "Shared/core/RecordId.h"
#include "Shared/storage/CachedFile.h"
#include "Shared/storage/DataFile.h"
#include "Shared/storage/DataFileFormat.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

namespace storetest
{

typedef std::vector<BYTE> Bytes;

inline Bytes ReadFileBytes(const CString& strPath)
{
    Bytes bytes;
    HANDLE hFile =
        ::CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return bytes;
    }
    LARGE_INTEGER size;
    ::GetFileSizeEx(hFile, &size);
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD nRead = 0;
    if (!bytes.empty())
    {
        ::ReadFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &nRead, nullptr);
    }
    ::CloseHandle(hFile);
    bytes.resize(nRead);
    return bytes;
}

inline void WriteFileBytes(const CString& strPath, const Bytes& bytes)
{
    HANDLE hFile = ::CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    DWORD nWritten = 0;
    if (!bytes.empty())
    {
        ::WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &nWritten, nullptr);
    }
    ::CloseHandle(hFile);
}

template <typename T> T ReadAt(const Bytes& bytes, size_t nOffset)
{
    T value{};
    memcpy(&value, bytes.data() + nOffset, sizeof(T));
    return value;
}

template <typename T> void WriteAt(Bytes& bytes, size_t nOffset, T value)
{
    memcpy(bytes.data() + nOffset, &value, sizeof(T));
}

inline Bytes MakeData(UINT32 nSize, UINT32 nSeed)
{
    Bytes data(nSize);
    UINT32 x = nSeed * 2654435761u + 1;
    for (UINT32 i = 0; i < nSize; ++i)
    {
        x = x * 1103515245u + 12345u;
        data[i] = static_cast<BYTE>(x >> 16);
    }
    return data;
}

inline CByteBuffer MakeKey(UINT32 nSize, UINT32 nSeed)
{
    Bytes bytes = MakeData(nSize, nSeed);
    CByteBuffer key(nSize);
    memcpy(key.GetData(), bytes.data(), nSize);
    return key;
}

inline Bytes ToBytes(const CByteBuffer& buffer)
{
    const BYTE* p = buffer.GetData();
    return p != nullptr ? Bytes(p, p + buffer.GetSize()) : Bytes();
}

// One record of a file as a test sees it when walking the bytes itself.
struct WalkedRecord
{
    ULONGLONG m_nPosition;
    RecordHeader m_header;
};

// Walks the record chain of raw file bytes; fails the test when the chain
// does not end exactly at the end of the file.
inline std::vector<WalkedRecord> WalkRecords(const Bytes& bytes)
{
    std::vector<WalkedRecord> records;
    EXPECT_GE(bytes.size(), kDataFileHeaderSize);
    ULONGLONG nPosition = ReadAt<UINT32>(bytes, 8);
    while (nPosition + kRecordHeaderSize <= bytes.size())
    {
        WalkedRecord record;
        record.m_nPosition = nPosition;
        memcpy(&record.m_header, bytes.data() + nPosition, sizeof(RecordHeader));
        records.push_back(record);
        nPosition += record.m_header.GetTotalLength();
    }
    EXPECT_EQ(bytes.size(), nPosition) << "record chain does not end at the end of the file";
    return records;
}

// What a system file does at a chosen write (SetLength counts as a write).
struct FaultPlan
{
    enum Mode
    {
        None,
        FailOnce,   // the write throws once; a retry succeeds
        FailAlways, // this write and every later one throw
        Partial,    // writes half, then throws once
        Crash,      // the process stops before the write
        CrashTorn   // the process stops after half of the write
    };

    Mode m_mode = None;
    int m_nFailAt = 0; // 1-based write number
    int m_nWrites = 0; // writes seen
    bool m_bDead = false;
};

// A real file whose writes can fail, tear or "stop the process": after a
// stop it forwards nothing (the handle is closed so the test can reopen the
// bytes on disk) and pretends to stay open.
class FaultyFile : public CFile
{
public:
    explicit FaultyFile(std::shared_ptr<FaultPlan> pPlan) : m_pPlan(std::move(pPlan)) {}

    BOOL Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override
    {
        return m_pPlan->m_bDead ? FALSE : CFile::Open(lpszFileName, nOpenFlags, pError);
    }
    BOOL IsOpen() const override { return m_pPlan->m_bDead ? TRUE : CFile::IsOpen(); }
    UINT Read(void* lpBuf, UINT nCount) override { return m_pPlan->m_bDead ? 0 : CFile::Read(lpBuf, nCount); }
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override
    {
        return m_pPlan->m_bDead ? static_cast<ULONGLONG>(lOff) : CFile::Seek(lOff, nFrom);
    }
    ULONGLONG GetLength() const override { return m_pPlan->m_bDead ? 0 : CFile::GetLength(); }
    void Flush() override
    {
        if (!m_pPlan->m_bDead)
        {
            CFile::Flush();
        }
    }
    void Close() override
    {
        if (!m_pPlan->m_bDead)
        {
            CFile::Close();
        }
    }

    void Write(const void* lpBuf, UINT nCount) override
    {
        if (m_pPlan->m_bDead)
        {
            return;
        }
        if (!IsFaultHere())
        {
            CFile::Write(lpBuf, nCount);
            return;
        }
        switch (m_pPlan->m_mode)
        {
        case FaultPlan::Partial:
            CFile::Write(lpBuf, nCount / 2);
            AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
        case FaultPlan::Crash:
            Die();
            return;
        case FaultPlan::CrashTorn:
            CFile::Write(lpBuf, nCount / 2);
            Die();
            return;
        default:
            AfxThrowFileException(CFileException::hardIO, ERROR_WRITE_FAULT, m_strFileName);
        }
    }

    void SetLength(ULONGLONG dwNewLen) override
    {
        if (m_pPlan->m_bDead)
        {
            return;
        }
        if (!IsFaultHere())
        {
            CFile::SetLength(dwNewLen);
            return;
        }
        if (m_pPlan->m_mode == FaultPlan::Crash || m_pPlan->m_mode == FaultPlan::CrashTorn)
        {
            Die();
            return;
        }
        AfxThrowFileException(CFileException::hardIO, ERROR_WRITE_FAULT, m_strFileName);
    }

private:
    bool IsFaultHere()
    {
        int nWrite = ++m_pPlan->m_nWrites;
        if (m_pPlan->m_mode == FaultPlan::None)
        {
            return false;
        }
        if (m_pPlan->m_mode == FaultPlan::FailAlways)
        {
            return nWrite >= m_pPlan->m_nFailAt;
        }
        return nWrite == m_pPlan->m_nFailAt;
    }

    void Die()
    {
        m_pPlan->m_bDead = true;
        CFile::Abort();
    }

    std::shared_ptr<FaultPlan> m_pPlan;
};

// Log host, temporary folder, no retry prompt, no recovery wait, no Shift.
class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCachedFile::SetRetryPrompt(nullptr);
        CCachedFile::SetRecoveryDelay(0);
        CDataFile::SetRepairRequestProbe(&StoreTest::NoRepairRequest);
    }

    void TearDown() override
    {
        CDataFile::SetRepairRequestProbe(nullptr);
        CCachedFile::SetRecoveryDelay(50);
    }

    static bool NoRepairRequest() { return false; }
    static bool RepairRequest() { return true; }

    // Opens the closed file with the repair requested: a healthy file must
    // come out byte for byte as it was, apart from the snapshot reference
    // that every open withdraws. The file's bytes are put back afterwards.
    void ExpectRepairLeavesFileAlone(const CByteBuffer* pKey)
    {
        const Bytes before = ReadFileBytes(Path());
        Bytes expected = before;
        memset(expected.data() + 464, 0, 24);
        CDataFile::SetRepairRequestProbe(&StoreTest::RepairRequest);
        CDataFile store;
        const bool bOpened = store.Open(Path(), pKey);
        CDataFile::SetRepairRequestProbe(&StoreTest::NoRepairRequest);
        ASSERT_TRUE(bOpened);
        EXPECT_TRUE(expected == ReadFileBytes(Path())) << "repair changed a healthy file";
        store.Close(false);
        WriteFileBytes(Path(), before);
    }

    CString Path(LPCWSTR pszName = L"test.ddb") const { return m_host.Folder().File(pszName); }
    bool LogContains(LPCWSTR pszText) const { return m_host.LogContains(pszText); }
    int CountInLog(LPCWSTR pszText) const
    {
        CString strLog = m_host.ReadLog();
        int nCount = 0;
        for (int nAt = strLog.Find(pszText); nAt >= 0; nAt = strLog.Find(pszText, nAt + 1))
        {
            ++nCount;
        }
        return nCount;
    }

    static Bytes ReadData(CDataFile& store, const CRecordId& id)
    {
        CByteBuffer buffer;
        EXPECT_TRUE(store.ReadRecord(id, &buffer));
        return ToBytes(buffer);
    }

    static CRecordId Add(CDataFile& store, const Bytes& data, WORD nType = 5, int nReserve = 0)
    {
        return store.AddLiveRecord(data.empty() ? nullptr : data.data(), static_cast<UINT32>(data.size()), nType,
                                   nReserve);
    }

    static bool Modify(CDataFile& store, const CRecordId& id, const Bytes& data, int nReserve = 0)
    {
        return store.ModifyRecord(id, data.empty() ? nullptr : data.data(), static_cast<UINT32>(data.size()), nReserve);
    }

    TestLogHost m_host;
};

} // namespace storetest

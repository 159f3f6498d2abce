/*
 * Tests two registries that take over heap objects and hand out growing handles with reference
 * counts. The buffer registry merges equal contents into one entry, while the image registry gives
 * each object its own key. They also differ at the end of their lives: leftover images are
 * deleted, leftover buffers are left alone and reported in the log. The last test goes through the
 * process-wide functions, whose state outlives a single test.
 */
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/ImageObjectRegistry.h"
#include "Shared/core/SharedBufferRegistry.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace
{
// The caller hands the result to a registry, which then owns it and may delete it at once as a
// duplicate. The terminator is not stored, so "content" has size 7.
CChunkedBuffer* NewBuffer(const char* text)
{
    CChunkedBuffer* pBuffer = new CChunkedBuffer;
    pBuffer->AppendBlock(text, static_cast<UINT32>(strlen(text)));
    return pBuffer;
}

// Image stand-in that counts its deletions.
class CCountedObject : public CObject
{
public:
    // The counter has to outlive the object, because the destructor writes to it.
    explicit CCountedObject(int* pDeleted) : m_pDeleted(pDeleted) {}
    ~CCountedObject() override { ++*m_pDeleted; }

private:
    int* m_pDeleted;
};

int CountOccurrences(const CString& text, LPCWSTR pszWhat)
{
    int n = 0;
    // Searching resumes one character after each hit, and a negative position ends the loop.
    for (int pos = text.Find(pszWhat); pos >= 0; pos = text.Find(pszWhat, pos + 1))
    {
        ++n;
    }
    return n;
}
} // namespace

TEST(SharedBufferRegistry, EqualContentsShareOneEntry)
{
    CSharedBufferRegistry registry;
    ULONGLONG first = registry.Register(NewBuffer("same bytes"));
    CChunkedBuffer* pKept = registry.Get(first);
    // The second buffer has the same bytes, so it raises the count of entry 1 instead of adding an
    // entry. The kept object is the first one, as the pointer comparison below shows.
    ULONGLONG second = registry.Register(NewBuffer("same bytes"));
    EXPECT_EQ(1u, first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(2, registry.GetRefCount(first));
    EXPECT_EQ(1, registry.GetEntryCount());
    EXPECT_EQ(pKept, registry.Get(first));

    registry.Release(first);
    // One of two references is left, so the buffer must still be there and readable.
    ASSERT_NE(nullptr, registry.Get(first));
    EXPECT_EQ(10u, registry.Get(first)->GetSize());
    registry.Release(first);
    EXPECT_EQ(nullptr, registry.Get(first));
    EXPECT_EQ(0, registry.GetEntryCount());
}

TEST(SharedBufferRegistry, SameObjectTwiceIsKept)
{
    CSharedBufferRegistry registry;
    CChunkedBuffer* pBuffer = NewBuffer("content");
    ULONGLONG handle = registry.Register(pBuffer);
    // The object equals the entry because it is the entry. Deleting it as a duplicate would leave
    // the registry with a dangling pointer, so only the count may rise.
    EXPECT_EQ(handle, registry.Register(pBuffer));
    EXPECT_EQ(2, registry.GetRefCount(handle));
    EXPECT_EQ(pBuffer, registry.Get(handle));
    EXPECT_EQ(7u, pBuffer->GetSize());
    registry.Release(handle);
    registry.Release(handle);
}

TEST(SharedBufferRegistry, RegisteredObjectIsNeverDeletedAsADuplicate)
{
    // An entry whose buffer was changed after registering may now equal an
    // earlier one; registering it again must not delete what entry 2 owns.
    CSharedBufferRegistry registry;
    ULONGLONG first = registry.Register(NewBuffer("aaaa"));
    CChunkedBuffer* pSecond = NewBuffer("bbbb");
    ULONGLONG second = registry.Register(pSecond);
    // Writes into the chunk behind the registry's back, so entries 1 and 2 now hold the same
    // bytes.
    memcpy(pSecond->GetChunk(0).GetData(), "aaaa", 4);
    // The same pointer has to win over equal contents: a match with entry 1 would return the wrong
    // handle and delete a buffer that entry 2 still uses.
    EXPECT_EQ(second, registry.Register(pSecond));
    EXPECT_EQ(2, registry.GetRefCount(second));
    EXPECT_EQ(1, registry.GetRefCount(first));
    EXPECT_EQ(pSecond, registry.Get(second));
    registry.Release(first);
    registry.Release(second);
    registry.Release(second);
    EXPECT_EQ(0, registry.GetEntryCount());
}

TEST(SharedBufferRegistry, HandlesGrowAndAreNotReused)
{
    CSharedBufferRegistry registry;
    // A null buffer gets 0, which is no valid handle, and uses up no number: the next one is still
    // 1.
    EXPECT_EQ(0u, registry.Register(nullptr));
    ULONGLONG a = registry.Register(NewBuffer("abcd"));
    // Same length and only the last byte differs, so these must not be merged.
    ULONGLONG b = registry.Register(NewBuffer("abce"));
    ULONGLONG c = registry.Register(NewBuffer("abcf"));
    EXPECT_EQ(1u, a);
    EXPECT_EQ(2u, b);
    EXPECT_EQ(3u, c);
    registry.Release(b);
    EXPECT_EQ(-1, registry.FindIndex(b));
    EXPECT_EQ(0, registry.FindIndex(a));
    // Indexes close up after a removal: c moves from 2 to 1, while its handle stays 3.
    EXPECT_EQ(1, registry.FindIndex(c));
    // The contents are those of the released b, but that entry is gone, so a new handle is given
    // and the entry goes to the end.
    ULONGLONG d = registry.Register(NewBuffer("abce"));
    EXPECT_EQ(4u, d);
    EXPECT_EQ(2, registry.FindIndex(d));

    // Unknown handles change nothing.
    for (ULONGLONG unknown : {0ULL, b, 99ULL})
    {
        registry.AddRef(unknown);
        registry.Release(unknown);
        EXPECT_EQ(nullptr, registry.Get(unknown));
    }
    // Left are a, c and d; the handle of b counts as unknown since its release.
    EXPECT_EQ(3, registry.GetEntryCount());
    registry.AddRef(a);
    EXPECT_EQ(2, registry.GetRefCount(a));
    // a appears twice because AddRef raised its count to 2.
    for (ULONGLONG h : {a, a, c, d})
    {
        registry.Release(h);
    }
    EXPECT_EQ(0, registry.GetEntryCount());
}

TEST(SharedBufferRegistry, FindByDigestHonoursTheSize)
{
    CSharedBufferRegistry registry;
    CChunkedBuffer probe;
    probe.AppendBlock("xyz", 3);
    ULONGLONG handle = registry.Register(NewBuffer("xyz"));
    // The digest matches but the size does not, so nothing is found.
    EXPECT_EQ(0u, registry.FindByDigest(4, probe.GetMd5Hex()));
    // A size of 0 leaves the size out of the comparison.
    EXPECT_EQ(handle, registry.FindByDigest(0, probe.GetMd5Hex()));
    EXPECT_EQ(handle, registry.FindByDigest(3, probe.GetMd5Hex()));
    // One reference from registering and one from each successful lookup; the failed lookup added
    // none. Whoever finds a buffer this way has to release it, hence the three releases at the
    // end.
    EXPECT_EQ(3, registry.GetRefCount(handle));
    EXPECT_EQ(0u, registry.FindByDigest(3, L"00000000000000000000000000000000"));
    for (int i = 0; i < 3; ++i)
    {
        registry.Release(handle);
    }
}

TEST(SharedBufferRegistry, ConcurrentRegistrationsOfOneContentShareOneEntry)
{
    CSharedBufferRegistry registry;
    const int kThreads = 4;
    const int kEach = 100;
    std::vector<std::vector<ULONGLONG>> handles(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // Each thread appends only to its own inner list, and the outer vector keeps its size, so
        // the lists need no lock. The index is captured by value because the loop changes it.
        threads.emplace_back([&registry, &handles, t] {
            for (int i = 0; i < kEach; ++i)
            {
                handles[t].push_back(registry.Register(NewBuffer("shared content")));
            }
        });
    }
    for (std::thread& thread : threads)
    {
        // The lists may be read only after all threads have ended.
        thread.join();
    }
    EXPECT_EQ(1, registry.GetEntryCount());
    // 4 threads with 100 registrations each give 400 references on the single handle 1; a lost
    // update would show here.
    EXPECT_EQ(kThreads * kEach, registry.GetRefCount(1));
    for (const std::vector<ULONGLONG>& list : handles)
    {
        for (ULONGLONG h : list)
        {
            EXPECT_EQ(1u, h);
            registry.Release(h);
        }
    }
    EXPECT_EQ(0, registry.GetEntryCount());
}

TEST(SharedBufferRegistry, LeakWarningAtDestruction)
{
    // Has to exist before the registries go out of scope, since the warning is logged on
    // destruction.
    TestLogHost host;
    {
        CSharedBufferRegistry clean;
        // Registered and released in balance, so this registry must add no warning to the count of
        // 1 checked below.
        clean.Release(clean.Register(NewBuffer("released")));
    }
    CChunkedBuffer* pLeft = NewBuffer("left behind");
    {
        CSharedBufferRegistry leaking;
        leaking.Register(pLeft);
    }
    // The registry leaves the buffer alone: it is still usable here.
    EXPECT_EQ(11u, pLeft->GetSize());
    // The registry did not delete the buffer, so ownership is back with the test.
    delete pLeft;

    EXPECT_EQ(1, CountOccurrences(host.ReadLog(), L"Log Assertion Failed: Warning: possible memory leak detected, "
                                                  L"number of unreleased memory blocks is greater than 0.. [file: "
                                                  L"Memory, line: "));
}

TEST(ImageObjectRegistry, ReferencesAndDeletion)
{
    // Declared before the registry, so it is still alive when the registry's destructor deletes
    // the remaining objects.
    int deleted = 0;
    CImageObjectRegistry registry;
    EXPECT_EQ(0u, registry.Register(nullptr));
    CCountedObject* pFirst = new CCountedObject(&deleted);
    ULONGLONG first = registry.Register(pFirst);
    ULONGLONG second = registry.Register(new CCountedObject(&deleted));
    EXPECT_EQ(1u, first);
    EXPECT_EQ(2u, second);
    EXPECT_EQ(pFirst, registry.Get(first));

    registry.AddRef(first);
    registry.Release(first);
    // The count went from 1 to 2 and back to 1, so the object must survive.
    EXPECT_EQ(0, deleted);
    registry.Release(first);
    EXPECT_EQ(1, deleted);
    EXPECT_EQ(nullptr, registry.Get(first));

    for (ULONGLONG unknown : {0ULL, first, 77ULL})
    {
        registry.AddRef(unknown);
        registry.Release(unknown);
    }
    EXPECT_EQ(1, deleted);
    EXPECT_EQ(1, registry.GetRefCount(second));
    // The key follows 2 although the first entry is gone: keys are not reused.
    EXPECT_EQ(3u, registry.Register(new CCountedObject(&deleted)));
}

TEST(ImageObjectRegistry, RemainingObjectsAreDeletedAtDestruction)
{
    int deleted = 0;
    {
        CImageObjectRegistry registry;
        registry.Register(new CCountedObject(&deleted));
        ULONGLONG key = registry.Register(new CCountedObject(&deleted));
        // A count of 2 does not save the object at destruction, nor is it deleted twice: the total
        // is one deletion per object.
        registry.AddRef(key);
    }
    EXPECT_EQ(2, deleted);
}

TEST(ImageObjectRegistry, FindIndexWithAndWithoutInsertFlag)
{
    int deleted = 0;
    CImageObjectRegistry registry;
    // An empty registry shows the two meanings: -1 for not found, 0 as the place to insert.
    EXPECT_EQ(-1, registry.FindIndex(1, false));
    EXPECT_EQ(0, registry.FindIndex(1, true));
    for (int i = 0; i < 6; ++i)
    {
        registry.Register(new CCountedObject(&deleted));
    }
    registry.Release(3);
    registry.Release(6);
    // Keys now 1, 2, 4, 5.
    struct Case
    {
        ULONGLONG key;
        int found;
        int insertAt;
    };
    // With the flag, the result is the place behind all keys not above the given one. Key 2 sits
    // at index 1 and gives 2; the missing key 3 also gives 2, just before key 4; 99 gives 4, the
    // end.
    const Case cases[] = {{0, -1, 0}, {1, 0, 1}, {2, 1, 2}, {3, -1, 2}, {4, 2, 3}, {5, 3, 4}, {6, -1, 4}, {99, -1, 4}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.found, registry.FindIndex(c.key, false)) << c.key;
        EXPECT_EQ(c.insertAt, registry.FindIndex(c.key, true)) << c.key;
    }
}

TEST(ImageObjectRegistry, ProcessWideFunctionsUseOneInstance)
{
    int deleted = 0;
    ULONGLONG key = RegisterImageObject(new CCountedObject(&deleted));
    // Other tests may have used the same instance, so no fixed key or index is expected here.
    ASSERT_NE(0u, key);
    EXPECT_EQ(GetImageObjectRegistry().Get(key), GetImageObject(key));
    EXPECT_GE(FindImageObjectIndex(key, false), 0);
    AddRefImageObject(key);
    ReleaseImageObject(key);
    // Drops the reference from registering, after the one from AddRef. It must happen inside the
    // test, because the object writes to a local counter when deleted.
    ReleaseImageObject(key);
    EXPECT_EQ(1, deleted);

    ULONGLONG handle = RegisterSharedBuffer(NewBuffer("process wide"));
    ASSERT_NE(0u, handle);
    EXPECT_EQ(GetSharedBufferRegistry().Get(handle), GetSharedBuffer(handle));
    EXPECT_GE(FindSharedBufferIndex(handle), 0);
    AddRefSharedBuffer(handle);
    ReleaseSharedBuffer(handle);
    ReleaseSharedBuffer(handle);
    EXPECT_EQ(nullptr, GetSharedBuffer(handle));
}

/*
 * Delivers application events synchronously to the listeners registered when the broadcast starts.
 * A listener enters the process-wide registry in its constructor and leaves it in its destructor;
 * the first one creates the registry. BroadcastAppEvent walks the registry, asks each listener
 * whether it subscribed to the code, and Notify passes the event on to the handler. Nothing here
 * locks, so listeners and broadcasts must stay on one thread.
 */
#include "AppEvents.h"

#include <cstring>
#include <vector>

// The registry lives while any listener lives. During a broadcast it is only
// appended to; removed listeners leave a null slot that is closed, and an
// empty registry deleted, once the outermost broadcast has finished.
class CAppEventRegistry
{
public:
    void Register(CAppEventListener* pListener);
    void Unregister(CAppEventListener* pListener);
    bool Broadcast(const CAppEvent& event);
    bool IsUnused() const { return m_nLive == 0 && m_nBroadcastDepth == 0; }

private:
    void Compact();

    LONGLONG m_nCounter = 1;
    std::vector<CAppEventListener*> m_listeners;
    // Counts the non-null slots, so during a broadcast it can be smaller than m_listeners.size().
    size_t m_nLive = 0;
    int m_nBroadcastDepth = 0;
};

namespace
{
CAppEventRegistry* g_pRegistry = nullptr;

void DeleteRegistryIfUnused()
{
    if (g_pRegistry != nullptr && g_pRegistry->IsUnused())
    {
        delete g_pRegistry;
        g_pRegistry = nullptr;
    }
}
} // namespace

void CAppEventRegistry::Register(CAppEventListener* pListener)
{
    ++m_nCounter;
    m_listeners.push_back(pListener);
    ++m_nLive;
}

void CAppEventRegistry::Unregister(CAppEventListener* pListener)
{
    for (size_t i = 0; i < m_listeners.size(); ++i)
    {
        if (m_listeners[i] == pListener)
        {
            if (m_nBroadcastDepth > 0)
            {
                // Erasing would shift later entries under the index of the running loop.
                m_listeners[i] = nullptr;
            }
            else
            {
                m_listeners.erase(m_listeners.begin() + static_cast<std::ptrdiff_t>(i));
            }
            --m_nLive;
            return;
        }
    }
}

void CAppEventRegistry::Compact()
{
    std::erase(m_listeners, nullptr);
}

bool CAppEventRegistry::Broadcast(const CAppEvent& event)
{
    const int nCode = event.m_nCode;
    bool handled = false;
    ++m_nBroadcastDepth;
    try
    {
        // With three listeners the indexes are 2, 1, 0; one appended during the run gets index 3
        // and is not reached.
        for (size_t i = m_listeners.size(); i-- > 0;)
        {
            CAppEventListener* pListener = m_listeners[i];
            if (pListener != nullptr && pListener->IsSubscribed(nCode))
            {
                // Notify stands left of || so that a listener is still called after another has
                // handled the event.
                handled = pListener->Notify(event) || handled;
            }
        }
    }
    catch (...)
    {
        // Without this the registry would count as broadcasting for good: never unused, and
        // removals would only leave null slots.
        --m_nBroadcastDepth;
        throw;
    }
    if (--m_nBroadcastDepth == 0)
    {
        Compact();
    }
    return handled;
}

CAppEvent::CAppEvent(int nCode) : m_nCode(nCode)
{
    std::memset(m_payload, 0, sizeof(m_payload));
}

CAppEventListener::CAppEventListener(CAppEventSink* pHandler) : m_pHandler(pHandler)
{
    if (g_pRegistry == nullptr)
    {
        g_pRegistry = new CAppEventRegistry();
    }
    g_pRegistry->Register(this);
}

CAppEventListener::~CAppEventListener()
{
    if (g_pRegistry != nullptr)
    {
        g_pRegistry->Unregister(this);
        DeleteRegistryIfUnused();
    }
}

void CAppEventListener::Subscribe(int nCode)
{
    m_codes.AddSorted(nCode);
}

bool CAppEventListener::IsSubscribed(int nCode) const
{
    return m_codes.ContainsSorted(nCode);
}

bool CAppEventListener::Notify(const CAppEvent& event)
{
    return m_pHandler != nullptr && m_pHandler->OnAppEvent(event);
}

bool BroadcastAppEvent(const CAppEvent& event)
{
    if (g_pRegistry == nullptr)
    {
        return false;
    }
    // The pointer stays valid during the call, because a non-zero depth keeps
    // DeleteRegistryIfUnused from deleting the registry.
    CAppEventRegistry* pRegistry = g_pRegistry;
    bool handled = false;
    try
    {
        handled = pRegistry->Broadcast(event);
    }
    catch (...)
    {
        DeleteRegistryIfUnused();
        throw;
    }
    // Needed when the last listener went away during the broadcast, as its destructor had to leave
    // the registry standing. After a nested broadcast the outer depth still prevents deletion.
    DeleteRegistryIfUnused();
    return handled;
}

bool BroadcastAppEvent(int nCode, const void* pPayload, size_t nBytes)
{
    CAppEvent event(nCode);
    if (pPayload != nullptr && nBytes > 0)
    {
        // Copies at most 108 bytes; after a shorter payload the rest keeps the zeros from the
        // constructor.
        std::memcpy(event.m_payload, pPayload, nBytes < sizeof(event.m_payload) ? nBytes : sizeof(event.m_payload));
    }
    return BroadcastAppEvent(event);
}

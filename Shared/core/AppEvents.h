#pragma once

#include "Shared/core/CIntArray.h"

#include <windows.h>

// Event codes of the application broadcast.
enum
{
    APPEVT_ITEM_CHANGED = 0,
    APPEVT_ITEM_DELETED = 1,
    APPEVT_SEARCH_HIT = 2,
    APPEVT_MAIN_TOOLBAR_CHANGED = 6,
    APPEVT_EDITOR_TOOLBAR_CHANGED = 7,
    APPEVT_BACKUP_SETTINGS_CHANGED = 8,
    APPEVT_DISPLAY_CHANGED = 9,
    APPEVT_EDITOR_OPTIONS_CHANGED = 10,
    APPEVT_GOTO_ITEM = 15,
    APPEVT_OPEN_ALARM_ITEM = 16,
    APPEVT_SEARCH_GOTO_BEGIN = 17,
    APPEVT_SEARCH_GOTO_END = 18,
    APPEVT_BEFORE_BACKUP = 19,
    APPEVT_FILE_CLOSING = 20,
    APPEVT_FILE_OPENED = 21
};

// One event: a code and a zeroed 108-byte payload whose layout the code fixes.
struct CAppEvent
{
    explicit CAppEvent(int nCode);

    int m_nCode;
    BYTE m_payload[108];
};

class CAppEventSink;

// Registers itself for its lifetime; holds the sorted set of codes it hears.
class CAppEventListener
{
public:
    explicit CAppEventListener(CAppEventSink* pHandler);
    virtual ~CAppEventListener();

    void Subscribe(int nCode);
    bool IsSubscribed(int nCode) const;
    // Hands the event to the handler directly, without the registry.
    bool Notify(const CAppEvent& event);

    CAppEventListener(const CAppEventListener&) = delete;
    CAppEventListener& operator=(const CAppEventListener&) = delete;

private:
    CAppEventSink* m_pHandler;
    CIntArray m_codes;
};

// Embedded in an owner that wants events; subscribe in the owner's constructor.
class CAppEventSink
{
public:
    CAppEventSink() : m_listener(this) {}
    virtual ~CAppEventSink() = default;

    virtual bool OnAppEvent(const CAppEvent& event) = 0;
    void Subscribe(int nCode) { m_listener.Subscribe(nCode); }
    CAppEventListener& GetListener() { return m_listener; }

private:
    CAppEventListener m_listener;
};

// Calls every subscribed listener, newest first; true when any returned true.
// Listeners may register or unregister others while it runs: a removed one is
// not called afterwards, an added one not before the next broadcast.
bool BroadcastAppEvent(const CAppEvent& event);
// Shorthand for an event with an empty payload, or the given bytes copied in.
bool BroadcastAppEvent(int nCode, const void* pPayload, size_t nBytes = 0);

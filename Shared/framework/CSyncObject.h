#pragma once

#include <windows.h>

// Something a thread can hold: locks and critical sections.
class CSyncObject
{
public:
    virtual ~CSyncObject() = default;

    // TRUE once held; dwTimeout in milliseconds.
    virtual BOOL Lock(DWORD dwTimeout = INFINITE) = 0;
    virtual BOOL Unlock() = 0;

protected:
    CSyncObject() = default;
    CSyncObject(const CSyncObject&) = delete;
    CSyncObject& operator=(const CSyncObject&) = delete;
};

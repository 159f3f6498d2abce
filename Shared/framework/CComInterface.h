#pragma once

#include <ole2.h>

// The IUnknown part of the class library's COM objects: a reference count
// that starts at 1 (the creator's) and deletes the object at 0. Subclasses
// name the interfaces they answer besides IUnknown in FindInterface.
template <class TInterface> class CComInterface : public TInterface
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
        {
            return E_POINTER;
        }
        *ppv = IsEqualIID(riid, IID_IUnknown) ? static_cast<TInterface*>(this) : FindInterface(riid);
        if (*ppv == nullptr)
        {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_nRefs)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        LONG n = InterlockedDecrement(&m_nRefs);
        if (n == 0)
        {
            delete this;
        }
        return static_cast<ULONG>(n);
    }

protected:
    virtual ~CComInterface() = default;
    // The interface pointer for riid, or null.
    virtual void* FindInterface(REFIID riid) = 0;

private:
    LONG m_nRefs = 1;
};

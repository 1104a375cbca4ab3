// ClassFactory<T>: the class object of a component class T, made once per class and handed out by
// DllGetClassObject or the in-process class table. LockServer counts on the module lock, which
// keeps the library loaded while a client holds a factory but no object.
#pragma once

#include "platform/com/ComApi.h"
#include "platform/com/ComObject.h"
#include "platform/com/Interfaces.h"

namespace platform::com {

// The process-wide module lock. One counter for the runtime library: every component library
// that wants its own answer to DllCanUnloadNow keeps a counter of its own beside this one.
PLATFORM_COM_API void lockModule() noexcept;
PLATFORM_COM_API void unlockModule() noexcept;
PLATFORM_COM_API long moduleLockCount() noexcept;

// T needs `static HRESULT Create(IUnknown* outer, REFIID, void**)`, as ComObject<T, ...> gives it.
template <typename T>
class ClassFactory final : public ComObject<ClassFactory<T>, IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        // T::Create applies the aggregation rules and sets *ppv on every path.
        return T::Create(outer, riid, ppv);
    }

    HRESULT LockServer(BOOL lock) override
    {
        if (lock != FALSE) {
            lockModule();
        } else {
            unlockModule();
        }
        return S_OK;
    }

private:
    friend class ComObject<ClassFactory<T>, IClassFactory>;
    ClassFactory() = default;
    ~ClassFactory() override = default;
};

}  // namespace platform::com

// The class table of the probe build of libtolvark.so: the library's module, exports and frame
// with one class of the test's own in place of the library's table.
#include <string>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "shared/lib/saobject.h"
#include "tests/tolvark/probe/TolvarkProbe.h"
#include "tolvark/TolvarkClasses.h"

namespace {

class CTolvarkProbe final : public platform::com::ComObject<CTolvarkProbe, ITolvarkProbe>, public SAObject {
public:
    CTolvarkProbe() : SAObject("tolvarkprobe") {}

    HRESULT get_Value(LONG* value) override
    {
        if (HRESULT hr = checkPointer(value); FAILED(hr)) {
            return hr;
        }
        return frame([&] {
            *value = 7;
            return S_OK;
        });
    }
    HRESULT Raise() override
    {
        return frame([&]() -> HRESULT { raise(0x80041014, 16897); });
    }
    HRESULT Relay() override
    {
        return frame([&] {
            if (!next_) {
                return call([&] { return Raise(); });
            }
            return call([&] { return next_->Relay(); });
        });
    }
    HRESULT SetNext(ITolvarkProbe* next) override
    {
        return frame([&] {
            next_ = platform::com::ComPtr<ITolvarkProbe>(next);
            return S_OK;
        });
    }

private:
    HRESULT finalConstruct() noexcept override { return constructObject(controllingUnknown()); }
    HRESULT queryOther(REFIID riid, void** ppv) noexcept override { return queryMarshaler(riid, ppv); }

    platform::com::ComPtr<ITolvarkProbe> next_;
};

}  // namespace

namespace tolvark {

std::span<const platform::com::ObjectMapEntry> objectMapEntries()
{
    static const platform::com::ObjectMapEntry entries[] = {
        {{CLSID_TolvarkProbe,
          "TolvarkProbe Class",
          "OmbrelReports.TolvarkProbe.2",
          "OmbrelReports.TolvarkProbe",
          "Both",
          LIBID_OmbrelReportsControllersLib,
          {}},
         &CTolvarkProbe::Create,
         true},
    };
    return entries;
}

}  // namespace tolvark

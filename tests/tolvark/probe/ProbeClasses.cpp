// The class table of the probe build of libtolvark.so: the library's module, exports and frame
// with classes of the tests' own in place of the library's table: the probe, and the names
// controller (ProbeController.h) that drives changes through actions, vetoes and the undo manager.
#include <string>
#include <string_view>

#include "platform/com/ComPtr.h"
#include "shared/lib/controller.h"
#include "tests/tolvark/probe/ProbeController.h"
#include "tests/tolvark/probe/TolvarkProbe.h"
#include "tolvark/TolvarkClasses.h"

namespace {

// A simple object on the kit. Its own members run in the locked frame; Relay calls another object,
// so it runs lock-free and only copies its reference under the lock.
class CTolvarkProbe final : public tolvark::Controller<CTolvarkProbe, ITolvarkProbe> {
public:
    static constexpr std::string_view unitName = "tolvarkprobe";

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
        return lockFreeFrame([&] {
            const platform::com::ComPtr<ITolvarkProbe> next = locked([&] { return next_; });
            if (!next) {
                return call([&] { return Raise(); });
            }
            return call([&] { return next->Relay(); });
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
    friend platform::com::ClassAccess;
    CTolvarkProbe() = default;
    ~CTolvarkProbe() override = default;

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
        {{CLSID_ProbeNames,
          "ProbeNames Class",
          "OmbrelReports.ProbeNames.1",
          "OmbrelReports.ProbeNames",
          "Both",
          LIBID_OmbrelReportsControllersLib,
          {}},
         &probe::CProbeNamesController::Create,
         true},
    };
    return entries;
}

// The probe's class saves no XML, so there is nothing for the XML object factory's list.
void registerXmlClasses() noexcept {}

}  // namespace tolvark

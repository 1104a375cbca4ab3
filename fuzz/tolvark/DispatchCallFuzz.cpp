// IDispatch calls on every class of Tolvark's class table: the input picks the class, then a run
// of calls, each with a member id (one the class's dispatch table has, or any number), the Invoke
// flags, how many arguments and of what types (plain values, objects of the library's and the
// report server's classes, a remote agent, an undo manager, references to the caller's storage),
// named arguments, and whether a result, exception information and an argument index are asked
// for. Any HRESULT is an answer; a crash, a sanitizer report or an exception leaving Invoke is a
// fault, and so is a member that GetIDsOfNames does not find under its own name.
#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzTargets.h"
#include "fuzz/targets/ByteReader.h"
#include "fuzz/tolvark/FuzzVariants.h"
#include "fuzz/tolvark/TolvarkInProcess.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchCall.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/UndoManager.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/ModelXmlClasses.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tolvark/customfunctioncontroller.h"
#include "tolvark/databasecontroller.h"
#include "tolvark/datadefcontroller.h"
#include "tolvark/printoutputcontroller.h"
#include "tolvark/qxreportsource.h"
#include "tolvark/reportdefcontroller2.h"
#include "tolvark/saconnectiondirmanager.h"
#include "tolvark/sacubedefcontroller.h"
#include "tolvark/sacubedrillthrucontroller.h"
#include "tolvark/sareportdefcontroller.h"
#include "tolvark/sarowsetcontroller.h"
#include "tolvark/sasearchresultvaluegrid.h"
#include "tolvark/searchcontroller.h"
#include "tolvark/subreportcontroller.h"
#include "tolvark/valueobjects/DrillDownRequestContext.h"
#include "tolvark/valueobjects/DrillReportPartRequestContext.h"
#include "tolvark/valueobjects/ExcelExportFormatOptions.h"
#include "tolvark/valueobjects/ExportOptions.h"
#include "tolvark/valueobjects/FindGroupRequestContext.h"
#include "tolvark/valueobjects/FindTextRequestContext.h"
#include "tolvark/valueobjects/PDFExportFormatOptions.h"
#include "tolvark/valueobjects/PageRequestContext.h"
#include "tolvark/valueobjects/PromptingRequestInfo.h"
#include "tolvark/valueobjects/RTFWordExportFormatOptions.h"
#include "tolvark/valueobjects/ReportInfo.h"
#include "tolvark/valueobjects/ReportPartFetchOptions.h"
#include "tolvark/valueobjects/ReportPartNavigationRequestContext.h"
#include "tolvark/valueobjects/ReportPartNavigationResult.h"
#include "tolvark/valueobjects/ReportPartRequestContext.h"
#include "tolvark/valueobjects/ReportStateInfo.h"
#include "tolvark/valueobjects/RequestContext.h"
#include "tolvark/valueobjects/SubreportRequestContext.h"
#include "tolvark/valueobjects/TotallerNodeID.h"
#include "tolvark/valueobjects/TotallerRequestContext.h"

namespace vurno::fuzz {

namespace {

using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::com::CreateInstanceFunction;
using platform::com::DispatchEntry;

// A class's members, found by the creator its class-table entry names.
struct ClassMembers {
    CreateInstanceFunction create;
    std::span<const DispatchEntry> (*members)();
};

template <typename Class>
constexpr ClassMembers membersOf()
{
    return {static_cast<CreateInstanceFunction>(&Class::Create), [] { return Class::dispatchTable().entries(); }};
}

using namespace tolvark;

// Every class the table can make; the first run checks that none is missing.
constexpr ClassMembers classMembers[] = {
    membersOf<QXReportSource>(),
    membersOf<CRequestContext>(),
    membersOf<CSubreportRequestContext>(),
    membersOf<QXTotallerNodeID>(),
    membersOf<QXTotallerRequestContext>(),
    membersOf<QXPageRequestContext>(),
    membersOf<QXDrillDownRequestContext>(),
    membersOf<QXFindTextRequestContext>(),
    membersOf<QXFindGroupRequestContext>(),
    membersOf<CExportOptions>(),
    membersOf<ReportPartFetchOptions>(),
    membersOf<ReportPartRequestContext>(),
    membersOf<DrillReportPartRequestContext>(),
    membersOf<CPromptingRequestInfo>(),
    membersOf<CReportStateInfo>(),
    membersOf<CReportInfo>(),
    membersOf<CPQXReportPartNavigationRequestContext>(),
    membersOf<CPQXReportPartNavigationResult>(),
    membersOf<CPDFExportFormatOptions>(),
    membersOf<CExcelExportFormatOptions>(),
    membersOf<CRTFWordExportFormatOptions>(),
    membersOf<CCustomFunctionController>(),
    membersOf<CPrintOutputController>(),
    membersOf<CDatabaseController>(),
    membersOf<CDataDefController>(),
    membersOf<CReportDefController2>(),
    membersOf<CSAReportDefController>(),
    membersOf<CSubreportController>(),
    membersOf<CSARowsetController>(),
    membersOf<CSAConnectionDirManager>(),
    membersOf<CSASearchResultValueGrid>(),
    membersOf<CSearchController>(),
    membersOf<CSACubeDefController>(),
    membersOf<CSACubeDrillThruController>(),
};

const ClassMembers* membersFor(CreateInstanceFunction create)
{
    for (const ClassMembers& c : classMembers) {
        if (c.create == create) {
            return &c;
        }
    }
    return nullptr;
}

bool everyClassListed()
{
    for (const platform::com::ObjectMapEntry* entry : tolvarkCreatableClasses()) {
        fuzzCheck(membersFor(entry->create) != nullptr, "a class of the class table has no member list here");
    }
    return true;
}

// The undo managers a run handed out: their units hold the controllers that submitted them, which
// hold the manager, so they are emptied when the run ends, as a container empties its manager.
std::vector<ComPtr<IOleUndoManager>> undoManagers;

void emptyUndoManagers()
{
    for (const ComPtr<IOleUndoManager>& manager : undoManagers) {
        manager->DiscardFrom(nullptr);
    }
    undoManagers.clear();
}

// A new object of any class of the library's table or of the report server's model classes, a
// remote agent that answers every request with a default result, or an undo manager.
ComPtr<IUnknown> objectFrom(ByteReader& in)
{
    const auto tolvarkClasses = tolvarkCreatableClasses();
    const auto& modelClasses = platform::reportserver::modelXmlClasses;
    const std::size_t models = tolvarkClasses.size() + modelClasses.size();
    const std::size_t pick = in.byte() % (models + 4);
    ComPtr<IUnknown> object;
    if (pick < tolvarkClasses.size()) {
        tolvarkClasses[pick]->create(nullptr, IID_IUnknown, object.putVoid());
    } else if (pick < models) {
        object = createReportServerObject(modelClasses[pick - tolvarkClasses.size()].clsid);
    } else if (pick == models) {
        object = createReportServerObject(CLSID_PropertyBag);
    } else if (pick == models + 1) {
        const ComPtr<platform::reportserver::FakeRemoteAgent> agent = platform::reportserver::FakeRemoteAgent::create();
        object = ComPtr<IUnknown>(agent->asAgent());
    } else if (pick == models + 2) {
        ComPtr<IOleUndoManager> manager;
        if (platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager.putVoid()) == S_OK) {
            undoManagers.push_back(manager);
            object = manager.as<IUnknown>(IID_IUnknown);
        }
    }
    return object;  // the last pick: nothing
}

// The caller's storage that a by-reference argument points at; what is there after the call is
// the caller's to free.
struct Referenced {
    LONG number = 0;
    short shortNumber = 0;
    VARIANT_BOOL flag = VARIANT_FALSE;
    double real = 0;
    BSTR text = nullptr;
    VARIANT value{};
    IUnknown* unknown = nullptr;
    IDispatch* dispatch = nullptr;

    Referenced() { VariantInit(&value); }
    ~Referenced()
    {
        SysFreeString(text);
        VariantClear(&value);
        if (unknown != nullptr) {
            unknown->Release();
        }
        if (dispatch != nullptr) {
            dispatch->Release();
        }
    }
    Referenced(const Referenced&) = delete;
    Referenced& operator=(const Referenced&) = delete;
};

// One call's arguments, in natural order, with the storage their references point at.
class Arguments {
public:
    void add(ByteReader& in)
    {
        const std::uint8_t kind = in.byte();
        if (kind < 0xA0) {
            values_.push_back(plainValueFrom(in));
        } else if (kind < 0xC0) {
            ComPtr<IUnknown> object = objectFrom(in);
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_UNKNOWN;
            if ((kind & 1) != 0 && object) {
                // As a late-bound caller passes it: IDispatch where the object has it.
                if (ComPtr<IDispatch> dispatch = object.as<IDispatch>(IID_IDispatch)) {
                    v.vt = VT_DISPATCH;
                    v.pdispVal = dispatch.detach();
                }
            }
            if (v.vt == VT_UNKNOWN) {
                v.punkVal = object.detach();
            }
            ComVariant value;
            value.attach(&v);
            values_.push_back(std::move(value));
        } else {
            values_.push_back(reference(kind, in));
        }
    }

    std::size_t size() const noexcept { return values_.size(); }

    // In the reversed order Invoke takes them.
    std::vector<VARIANT> reversed() const
    {
        std::vector<VARIANT> args;
        for (auto it = values_.rbegin(); it != values_.rend(); ++it) {
            args.push_back(it->get());
        }
        return args;
    }

private:
    ComVariant reference(std::uint8_t kind, ByteReader& in)
    {
        auto& slot = *referenced_.emplace_back(std::make_unique<Referenced>());
        VARIANT v;
        VariantInit(&v);
        switch (kind % 8) {
            case 0:
                slot.number = static_cast<LONG>(in.u32());
                v = platform::com::byReference(VT_I4, &slot.number);
                break;
            case 1:
                slot.shortNumber = static_cast<short>(in.u32());
                v = platform::com::byReference(VT_I2, &slot.shortNumber);
                break;
            case 2:
                v = platform::com::byReference(VT_BOOL, &slot.flag);
                break;
            case 3:
                v = platform::com::byReference(VT_R8, &slot.real);
                break;
            case 4:
                if ((in.byte() & 1) != 0) {
                    slot.text = SysAllocString(textFrom(in).c_str());
                }
                v = platform::com::byReference(VT_BSTR, &slot.text);
                break;
            case 5:
                plainValueFrom(in).detach(&slot.value);
                v = platform::com::byReference(VT_VARIANT, &slot.value);
                break;
            case 6:
                slot.unknown = objectFrom(in).detach();
                v = platform::com::byReference(VT_UNKNOWN, &slot.unknown);
                break;
            default:
                slot.dispatch = objectFrom(in).as<IDispatch>(IID_IDispatch).detach();
                v = platform::com::byReference(VT_DISPATCH, &slot.dispatch);
                break;
        }
        // A reference is not owned by the VARIANT: clearing it leaves the storage alone.
        ComVariant value;
        value.attach(&v);
        return value;
    }

    std::vector<std::unique_ptr<Referenced>> referenced_;
    std::vector<ComVariant> values_;
};

void checkName(IDispatch* object, const DispatchEntry& member)
{
    std::u16string name(member.name);
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    fuzzCheck(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id) == S_OK && id == member.id,
              "a member is not found under its own name");
}

void lookUpAnyName(IDispatch* object, ByteReader& in)
{
    std::u16string name = textFrom(in);
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    fuzzCheck(hr == S_OK || (hr == DISP_E_UNKNOWNNAME && id == DISPID_UNKNOWN), "a name lookup gave an odd answer");
}

void call(IDispatch* object, std::span<const DispatchEntry> members, ByteReader& in)
{
    const std::uint8_t pick = in.byte();
    DISPID id = 0;
    WORD flags = 0;
    std::size_t count = 0;
    if (pick < 0xD0 && !members.empty()) {
        const DispatchEntry& member = members[in.byte() % members.size()];
        checkName(object, member);
        id = member.id;
        flags = (pick & 0x10) != 0 ? member.answers : member.kind;
        // Its own count, one less or one or two more.
        count = static_cast<std::size_t>(std::max(0, member.arguments + (pick & 3) - 1));
    } else {
        constexpr DISPID special[] = {DISPID_VALUE, DISPID_UNKNOWN, DISPID_PROPERTYPUT, DISPID_NEWENUM, 1, 1001};
        id = (pick & 1) != 0 ? static_cast<DISPID>(in.u32()) : special[in.byte() % std::size(special)];
        count = in.byte() % 6;
    }
    if ((pick & 0x20) != 0) {
        flags = static_cast<WORD>(in.byte() % 16);  // any flags, none and several among them
    }
    Arguments arguments;
    for (std::size_t at = 0; at < count; ++at) {
        arguments.add(in);
    }
    std::vector<VARIANT> args = arguments.reversed();
    DISPID named[2] = {DISPID_PROPERTYPUT, static_cast<DISPID>(in.u32())};
    DISPPARAMS params{args.empty() ? nullptr : args.data(), named, static_cast<UINT>(args.size()), 0};
    const std::uint8_t shape = in.byte();
    if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0 && (shape & 1) == 0) {
        params.cNamedArgs = std::min<UINT>(params.cArgs, 1);  // the put's value named, as callers do
    } else if ((shape & 2) != 0) {
        params.cNamedArgs = std::min<UINT>(params.cArgs, (shape >> 2) % 3);
    }
    if (params.cNamedArgs == 0) {
        params.rgdispidNamedArgs = nullptr;
    }
    ComVariant result;
    EXCEPINFO exception{};
    UINT argErr = 0;
    object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, (shape & 0x10) != 0 ? nullptr : result.receive(),
                   (shape & 0x20) != 0 ? &exception : nullptr, (shape & 0x40) != 0 ? &argErr : nullptr);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
}

}  // namespace

int fuzzDispatchCall(const std::uint8_t* data, std::size_t size)
{
    serveTolvarkInProcess();
    [[maybe_unused]] static const bool listed = everyClassListed();
    ByteReader in(data, size);
    const auto classes = tolvarkCreatableClasses();
    const platform::com::ObjectMapEntry& chosen = *classes[in.byte() % classes.size()];
    ComPtr<IDispatch> object;
    fuzzCheck(chosen.create(nullptr, IID_IDispatch, object.putVoid()) == S_OK && object,
              "a class of the table cannot be made");
    const std::span<const DispatchEntry> members = membersFor(chosen.create)->members();
    while (!in.done()) {
        if (in.byte() < 0x10) {
            lookUpAnyName(object.get(), in);
        } else {
            call(object.get(), members, in);
        }
    }
    emptyUndoManagers();
    return 0;
}

}  // namespace vurno::fuzz

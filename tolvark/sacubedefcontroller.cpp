// The cube-definition controller: its dispatch table, properties, the data-definition sink, the
// controller's errors and events, and the look-ups. The changes are in sacubedefcontroller_edit.cpp,
// the default cube and the repair in sacubedefcontroller_build.cpp.
#include "tolvark/sacubedefcontroller.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/com/UndoInterfaces.h"
#include "shared/lib/fieldutil.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/rccontrollerutil.h"
#include "shared/lib/sabstrformat.h"
#include "tolvark/interfaces/DataDefController.h"
#include "tolvark/sacubedefcontroller_parts.h"

namespace tolvark {

using namespace cube_def;

namespace {

// The cookie a controller shows while it listens to no data-definition controller.
constexpr DWORD noCookie = 0xFEFEFEFE;

}  // namespace

namespace cube_def {

// Tells whether two interface pointers belong to one COM object. Different interfaces of one
// object may have different addresses, so comparing the pointers alone can miss a match. COM
// promises one fixed address only for IUnknown, so both sides are asked for that.
bool sameObject(IUnknown* a, IUnknown* b)
{
    // This also answers two nulls as the same, so past this test at most one of the pointers is
    // null.
    if (a == b) {
        return true;
    }
    if (a == nullptr || b == nullptr) {
        return false;
    }
    ComPtr<IUnknown> identityA;
    ComPtr<IUnknown> identityB;
    a->QueryInterface(IID_IUnknown, identityA.putVoid());
    b->QueryInterface(IID_IUnknown, identityB.putVoid());
    return identityA.get() == identityB.get();
}

namespace {

// base, or base followed by 1, 2 ... : the first candidate not taken.
template <typename Taken>
std::u16string firstFreeName(std::u16string_view base, const Taken& taken)
{
    // With Sales and Sales1 taken, the base fails, counter 1 gives Sales1, which fails too, and
    // counter 2 gives Sales2, which is returned. The loop ends only when taken says no, so taken
    // must answer from a finite set of names.
    std::u16string candidate(base);
    for (LONG counter = 1; taken(candidate); ++counter) {
        const std::string digits = std::to_string(counter);
        // Each candidate is built from base again, not from the last candidate, or the third try
        // would read Sales12 instead of Sales2. The digits are plain ASCII, so widening them one
        // by one is correct.
        candidate = std::u16string(base) + std::u16string(digits.begin(), digits.end());
    }
    return candidate;
}

// A field's name as fields are told apart: empty for none.
std::u16string measuredName(sa::IPQXField* field)
{
    // A summary may have no summarized field, and measuredKey passes that null on to here.
    if (field == nullptr) {
        return {};
    }
    return std::u16string(nameOf(*field).view());
}

}  // namespace

// Compares each candidate with the whole list without regard to case, so sales is taken when Sales
// is there. This suits a single name; the overload for CubeCatalog::Names does one set look-up per
// candidate and suits a series of them.
std::u16string uniqueName(std::u16string_view base, std::span<const ComBstr> names)
{
    return firstFreeName(base, [&](const std::u16string& candidate) {
        return std::any_of(names.begin(), names.end(),
                           [&](const ComBstr& name) { return equalNoCase(name.view(), candidate); });
    });
}

// Builds the text under which catalogOf records what a measure computes: two UTF-16 units for the
// operation, high half first, then the case-folded field name. Operation 1 gives the units 0 and
// 1. The prefix has a fixed width, so the operation never runs into the name. The key can hold
// zero units, so it must be handled with its length and not as a zero-terminated string.
std::u16string CubeCatalog::measuredKey(sa::IPQXField* field, LONG operation)
{
    // The unsigned type keeps the shift free of sign extension: -1 becomes FFFF and FFFF.
    const auto bits = static_cast<std::uint32_t>(operation);
    std::u16string key{static_cast<char16_t>(bits >> 16), static_cast<char16_t>(bits & 0xFFFF)};
    return key + platform::com::foldNoCase(measuredName(field));
}

std::u16string uniqueName(std::u16string_view base, const CubeCatalog::Names& names)
{
    return firstFreeName(base, [&](const std::u16string& candidate) { return names.has(candidate); });
}

// The look-up folds the name in the same way as enter does. Both must use the same folding, or
// names that differ only in case would no longer meet.
bool CubeCatalog::Names::has(std::u16string_view name) const
{
    return folded.contains(platform::com::foldNoCase(name));
}

void CubeCatalog::Names::enter(std::u16string_view name)
{
    folded.insert(platform::com::foldNoCase(name));
}

}  // namespace cube_def

// Puts insert into the message text for langId and throws it with the HRESULT made from the same
// messageId, so code and text belong together. The location is handed through, so the error shows
// the place the caller gave and not this helper.
void CubeDefControllerException::raise(LANGID langId, UINT messageId, const SABstr& insert, std::source_location where)
{
    const SABstr text = (SABstrFormat(langId, messageId) << insert).Format();
    sa_error::ThrowErrorText(langId, hresultOf(messageId), text.c_str(), unit, nullptr, where);
}

// Turns the number into text and leaves the rest to the overload above.
void CubeDefControllerException::raise(LANGID langId, UINT messageId, LONG insert, std::source_location where)
{
    const std::string digits = std::to_string(insert);
    raise(langId, messageId, SABstr(std::u16string(digits.begin(), digits.end())), where);
}

const platform::com::DispatchTable<CSACubeDefController>& CSACubeDefController::dispatchTable()
{
    using platform::com::boolAt;
    using platform::com::boolValue;
    using platform::com::method;
    using platform::com::property;
    using C = CSACubeDefController;
    namespace id = dispid::cube_def;
    // A function-local static is built once, on the first call, even when several threads arrive
    // together, so the returned reference stays valid for later callers. boolValue marks the
    // methods whose result is a VARIANT_BOOL, for the same reason as given at
    // ModifyHierarchyLevelAll below.
    static const platform::com::DispatchTable<C> table{
        property(u"RemoteAgent", id::RemoteAgent, &C::get_RemoteAgent, &C::put_RemoteAgent),
        method(u"Advise", id::Advise, &C::Advise),
        method(u"Unadvise", id::Unadvise, &C::Unadvise),
        property(u"CubeDefinition", id::CubeDefinition, &C::get_CubeDefinition, &C::put_CubeDefinition),
        property(u"UndoManager", id::UndoManager, &C::get_UndoManager, &C::put_UndoManager),
        method(u"Fix", id::Fix, &C::Fix, boolValue),
        method(u"CanUseAsMeasureField", id::CanUseAsMeasureField, &C::CanUseAsMeasureField, boolValue),
        method(u"CanUseAsHierarchyLevelField", id::CanUseAsHierarchyLevelField, &C::CanUseAsHierarchyLevelField,
               boolValue),
        method(u"AddMeasure", id::AddMeasure, &C::AddMeasure),
        method(u"RemoveMeasure", id::RemoveMeasure, &C::RemoveMeasure),
        method(u"AddDimension", id::AddDimension, &C::AddDimension),
        method(u"AddDimensionByField", id::AddDimensionByField, &C::AddDimensionByField),
        method(u"RemoveDimension", id::RemoveDimension, &C::RemoveDimension),
        method(u"AddHierarchyLevel", id::AddHierarchyLevel, &C::AddHierarchyLevel),
        method(u"AddHierarchyLevelByField", id::AddHierarchyLevelByField, &C::AddHierarchyLevelByField),
        method(u"RemoveHierarchyLevel", id::RemoveHierarchyLevel, &C::RemoveHierarchyLevel),
        method(u"ModifyMeasureName", id::ModifyMeasureName, &C::ModifyMeasureName),
        method(u"ModifyDimensionName", id::ModifyDimensionName, &C::ModifyDimensionName),
        method(u"ModifyHierarchyLevelName", id::ModifyHierarchyLevelName, &C::ModifyHierarchyLevelName),
        // HasLevelAll is a VARIANT_BOOL, which C++ cannot tell from a short.
        method(u"ModifyHierarchyLevelAll", id::ModifyHierarchyLevelAll, &C::ModifyHierarchyLevelAll, boolAt<1>),
        method(u"AddDimensionDateTimeOptions", id::AddDimensionDateTimeOptions, &C::AddDimensionDateTimeOptions),
        method(u"RemoveDimensionDateTimeOptions", id::RemoveDimensionDateTimeOptions,
               &C::RemoveDimensionDateTimeOptions),
        method(u"ModifyMeasureOperation", id::ModifyMeasureOperation, &C::ModifyMeasureOperation),
        method(u"FindMeasure", id::FindMeasure, &C::FindMeasure),
        method(u"FindMeasureByName", id::FindMeasureByName, &C::FindMeasureByName),
        method(u"FindDimension", id::FindDimension, &C::FindDimension),
        method(u"FindDimensionByName", id::FindDimensionByName, &C::FindDimensionByName),
        method(u"FindHierarchyLevel", id::FindHierarchyLevel, &C::FindHierarchyLevel),
        method(u"FindDateTimeHierarchyLevel", id::FindDateTimeHierarchyLevel, &C::FindDateTimeHierarchyLevel),
        method(u"FindHierarchyLevelByName", id::FindHierarchyLevelByName, &C::FindHierarchyLevelByName),
        method(u"MakeMeasureDefaultName", id::MakeMeasureDefaultName, &C::MakeMeasureDefaultName),
        method(u"MakeDefaultCubeDefinition", id::MakeDefaultCubeDefinition, &C::MakeDefaultCubeDefinition),
        property(u"LocaleID", id::LocaleID, &C::get_LocaleID, &C::put_LocaleID),
    };
    return table;
}

// The table for incoming events, as opposed to the one clients call through. Advise hands it to
// sinks_, which is how OnRemoving of a data-definition controller reaches OnDataDefRemoving.
const platform::com::DispatchTable<CSACubeDefController>& CSACubeDefController::dataDefEventsTable()
{
    using namespace platform::com;
    using C = CSACubeDefController;
    static const DispatchTable<C> table{
        method(u"OnRemoving", dispid::datadef_controller_events::OnRemoving, &C::OnDataDefRemoving, noResult),
    };
    return table;
}

CSACubeDefController::~CSACubeDefController()
{
    // The sinks lead to methods of this object. A destructor's body runs before the members are
    // destroyed, so the connections are let go while sinks_ and the rest still exist.
    sinks_.detach();
}

// ---- Properties ----

HRESULT CSACubeDefController::get_RemoteAgent(IUnknown** agent)
{
    // The getters test the out pointer first and return that failure as it is, before they read or
    // write anything.
    if (HRESULT hr = checkPointer(agent); FAILED(hr)) {
        return hr;
    }
    return detail::handOutUnknown(server_.remoteAgent().get(), agent);
}

HRESULT CSACubeDefController::put_RemoteAgent(IUnknown* agent)
{
    server_.putRemoteAgent(agent);
    return S_OK;
}

HRESULT CSACubeDefController::Advise(IUnknown* dataDefController)
{
    if (HRESULT hr = checkPointer(dataDefController); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        sinks_.advise(dataDefController, DIID__IPQXDataDefControllerEvents, dataDefEventsTable());
        return S_OK;
    });
}

HRESULT CSACubeDefController::Unadvise(IUnknown* dataDefController)
{
    if (HRESULT hr = checkPointer(dataDefController); FAILED(hr)) {
        return hr;
    }
    // Only the connection to that object ends, by the cookie kept for it.
    sinks_.unadvise(DIID__IPQXDataDefControllerEvents, dataDefController);
    return S_OK;
}

DWORD CSACubeDefController::dataDefCookie() const
{
    // isAdvised is asked first, so the cookie is read only for a connection that exists; otherwise
    // the caller gets the fixed noCookie value.
    return sinks_.isAdvised(DIID__IPQXDataDefControllerEvents) ? sinks_.cookie(DIID__IPQXDataDefControllerEvents)
                                                               : noCookie;
}

// The unnamed parameters have no influence on the answer, and the VARIANT is left as the caller
// passed it. ErrorCode may be null.
HRESULT CSACubeDefController::OnDataDefRemoving(LONG, LONG, IDispatch*, LONG* ErrorCode, VARIANT*)
{
    // A removal never breaks the cube at once: Fix takes out what the data definition lost.
    if (ErrorCode != nullptr) {
        *ErrorCode = 0;
    }
    return S_OK;
}

HRESULT CSACubeDefController::get_CubeDefinition(cube::ICubeDefinition** definition)
{
    if (HRESULT hr = checkPointer(definition); FAILED(hr)) {
        return hr;
    }
    // The lambda returns a copy with its own reference, taken under the lock. The object is handed
    // out after the lock is released, and a put_CubeDefinition on another thread cannot free it in
    // between.
    return locked([&] { return cube_; }).copyTo(definition);
}

HRESULT CSACubeDefController::put_CubeDefinition(cube::ICubeDefinition* definition)
{
    // An object without the model's interface counts as none.
    Cube held;
    if (definition != nullptr) {
        // The result is not tested because a failed query leaves held null, and the swap below
        // then clears the current cube. The query runs before the lock is taken, since it calls
        // into a foreign object.
        definition->QueryInterface(cube::ICubeDefinition::iid, held.putVoid());
    }
    // After the swap, held owns the former cube and releases it when the function ends, outside
    // the lock. A plain assignment here could run that object's destruction while the lock is
    // held.
    locked([&] { cube_.swap(held); });
    return S_OK;
}

HRESULT CSACubeDefController::get_UndoManager(IUnknown** manager)
{
    if (HRESULT hr = checkPointer(manager); FAILED(hr)) {
        return hr;
    }
    return detail::handOutUnknown(server_.undoManager().get(), manager);
}

HRESULT CSACubeDefController::put_UndoManager(IUnknown* manager)
{
    server_.putUndoManager(manager);
    return S_OK;
}

HRESULT CSACubeDefController::get_LocaleID(LONG* localeId)
{
    if (HRESULT hr = checkPointer(localeId); FAILED(hr)) {
        return hr;
    }
    *localeId = static_cast<LONG>(LocaleID.load());
    return S_OK;
}

HRESULT CSACubeDefController::put_LocaleID(LONG localeId)
{
    // Writers take the lock, while readers such as get_LocaleID and fieldName use only the atomic
    // load.
    locked([&] { LocaleID = static_cast<LCID>(localeId); });
    return S_OK;
}

// ---- Errors and events ----

CSACubeDefController::Cube CSACubeDefController::requireCube(Where where)
{
    // The caller works on this reference for its whole operation, so a put_CubeDefinition halfway
    // through does not switch it to another cube. With no cube set the call ends with E_POINTER,
    // reported at the caller's location.
    Cube cube = locked([&] { return cube_; });
    if (!cube) {
        sa_error::ThrowErrorText(langId(), E_POINTER, nullptr, unitName, nullptr, where);
    }
    return cube;
}

void CSACubeDefController::raiseCube(UINT messageId, const SABstr& insert, Where where) const
{
    CubeDefControllerException::raise(langId(), messageId, insert, where);
}

void CSACubeDefController::raiseCube(UINT messageId, LONG insert, Where where) const
{
    CubeDefControllerException::raise(langId(), messageId, insert, where);
}

// Belongs before the change to the cube: the listeners' answer goes to raiseVeto, so a refusal has
// to arrive while nothing has been altered. announceChanged is its counterpart for afterwards and
// knows no veto.
void CSACubeDefController::announceChanging(DISPID event, QxCubeDefTypeEnum type, LONG index, IDispatch* object)
{
    raiseVeto(fireBefore(event, static_cast<LONG>(type), index, object));
}

void CSACubeDefController::announceChanged(DISPID event, QxCubeDefTypeEnum type, LONG index, IDispatch* object)
{
    checkFired(fire(event, static_cast<LONG>(type), index, object));
}

// ---- Fields ----

SABstr CSACubeDefController::fieldName(sa::IPQXField* field) const
{
    return fieldutil::NameText(field, LocaleID.load(), 0);
}

// A summary field is judged by the field it summarizes, one level down. A database field then
// needs a valid value kind, while a formula field passes without a look at its kind. Other fields,
// group name fields among them, are refused.
bool CSACubeDefController::canUseAsMeasure(sa::IPQXField* field) const
{
    ComPtr<sa::IPQXField> measured(field);
    if (const auto summary = measured.as<sa::IPQXSummaryField>(sa::IPQXSummaryField::iid)) {
        measured = objectOf<sa::IPQXField>(*summary, &sa::IPQXSummaryField::get_SummarizedField);
    }
    // Catches both a null argument and a summary that has no summarized field.
    if (!measured) {
        return false;
    }
    if (measured.as<sa::IPQXDatabaseField>(sa::IPQXDatabaseField::iid)) {
        LONG kind = 0;
        call([&] { return measured->get_ValueKind(&kind); });
        return fieldutil::IsValidValueKind(kind);
    }
    return static_cast<bool>(measured.as<sa::IPQXFormulaField>(sa::IPQXFormulaField::iid));
}

// Differs from canUseAsMeasure in two ways: a summary is not unwrapped to its inner field, and a
// group name field is accepted. Database fields are held to the same value kind test.
bool CSACubeDefController::canUseAsHierarchyLevel(sa::IPQXField* field) const
{
    if (field == nullptr) {
        return false;
    }
    const ComPtr<sa::IPQXField> level(field);
    if (level.as<sa::IPQXDatabaseField>(sa::IPQXDatabaseField::iid)) {
        LONG kind = 0;
        call([&] { return field->get_ValueKind(&kind); });
        return fieldutil::IsValidValueKind(kind);
    }
    return level.as<sa::IPQXFormulaField>(sa::IPQXFormulaField::iid) ||
           level.as<sa::IPQXGroupNameField>(sa::IPQXGroupNameField::iid);
}

SABstr CSACubeDefController::operationName(LONG operation) const
{
    // The operation is the index and the entry is the string resource to load. The order is not
    // numeric: operation 1 loads 4099 and operation 6 loads 4098. A new operation needs its entry
    // at its own position.
    static constexpr UINT names[] = {4097, 4099, 4100, 4101, 4102, 4103, 4098, 4104, 4105, 4106};
    constexpr UINT unknownName = 4107;
    // Both bounds are tested before the array is read, so -1 and 10 get the text for an unknown
    // operation. The size is cast to keep the comparison signed.
    const bool known = operation >= 0 && operation < static_cast<LONG>(std::size(names));
    return SABstr::LoadString(langId(), known ? names[operation] : unknownName);
}

void CSACubeDefController::requireSupportedOperation(LONG operation) const
{
    // Sum and count pass; another operation ends the call with an error that carries its display
    // name. The tables of names and patterns cover more operations than are accepted here.
    if (operation != qxSummarySum && operation != qxSummaryCount) {
        raiseCube(operationNotSupportedMessage, operationName(operation));
    }
}

SABstr CSACubeDefController::defaultMeasureName(const Cube& cube, LONG operation, sa::IPQXField* field,
                                                const CubeCatalog* catalog) const
{
    // Indexed by operation like the table in operationName, so 3 picks 4112. For an operation
    // outside the table the field's name alone becomes the measure's name.
    static constexpr UINT patterns[] = {4109, 4110, 4111, 4112, 4113, 4114, 4115, 4116, 4117, 4118};
    const SABstr name = fieldName(field);
    // The text is copied within this one expression, while the temporary that Format returns is
    // still alive. Keeping only the view would leave it pointing at freed memory.
    std::u16string text(operation >= 0 && operation < static_cast<LONG>(std::size(patterns))
                            ? (SABstrFormat(langId(), patterns[operation]) << name).Format().view()
                            : name.view());
    // An apostrophe would end the name early in the formulas a cube view writes.
    std::erase(text, u'\'');
    // Apostrophes are gone by now, and the order matters: if the text is Owner's and a measure
    // Owners exists, the stripped text collides and becomes Owners1. The catalog spares reading
    // every name from the cube again. The chosen name is not entered into it here, so a caller
    // that makes several names must enter each one.
    if (catalog != nullptr) {
        return SABstr(uniqueName(text, catalog->measureNames));
    }
    return SABstr(uniqueName(text, measureNames(cube)));
}

// ---- Reading the cube ----

LONG CSACubeDefController::findMeasure(const Cube& cube, cube::ICubeMeasure* measure) const
{
    const auto measures = objectOf<cube::ICubeMeasures>(*cube, &cube::ICubeDefinition::get_Measures);
    // Starting at -1 gives the not-found answer even if IndexOf writes nothing.
    LONG index = -1;
    call([&] { return measures->IndexOf(measure, &index); });
    return index;
}

LONG CSACubeDefController::findDimension(const Cube& cube, cube::ICubeDimension* dimension) const
{
    const auto dimensions = objectOf<cube::ICubeDimensions>(*cube, &cube::ICubeDefinition::get_Dimensions);
    LONG index = -1;
    call([&] { return dimensions->IndexOf(dimension, &index); });
    return index;
}

// Only the first hierarchy of a dimension is used. The dimension must not be null and must belong
// to the cube, and it must have a hierarchy; otherwise an error is raised. index, which may be
// null, receives the dimension's position and is written only after both checks, so a failure
// leaves it untouched.
CSACubeDefController::Hierarchy CSACubeDefController::firstHierarchy(const Cube& cube, cube::ICubeDimension* dimension,
                                                                     LONG* index) const
{
    const LONG found = findDimension(cube, dimension);
    if (found < 0) {
        raiseCube(dimensionMissingMessage, SABstr(nameOf(*dimension).view()));
    }
    const auto hierarchies = objectOf<cube::ICubeHierarchies>(*dimension, &cube::ICubeDimension::get_Hierarchies);
    if (countOf(hierarchies, unitName) == 0) {
        raiseCube(hierarchyMissingMessage, 0);
    }
    if (index != nullptr) {
        *index = found;
    }
    return itemAt<cube::ICubeHierarchy>(*hierarchies, 0);
}

namespace {

// Returns one name per item in collection order, without leaving any out, so a position in the
// result is also the item's index in the cube. The look-ups by name depend on this.
template <typename Collection>
std::vector<ComBstr> namesIn(Collection& collection)
{
    std::vector<ComBstr> names;
    const LONG count = countOf(&collection, unit);
    names.reserve(static_cast<std::size_t>(count));
    for (LONG i = 0; i < count; ++i) {
        const auto named = [&](auto* typed) { names.push_back(nameOf(*typed)); };
        // The item type is chosen at compile time from the collection type. The last branch takes
        // any other collection for hierarchy levels, so a new kind of collection needs a branch of
        // its own before it.
        if constexpr (std::is_same_v<Collection, cube::ICubeMeasures>) {
            named(itemAt<cube::ICubeMeasure>(collection, i).get());
        } else if constexpr (std::is_same_v<Collection, cube::ICubeDimensions>) {
            named(itemAt<cube::ICubeDimension>(collection, i).get());
        } else {
            named(itemAt<cube::ICubeHierarchyLevel>(collection, i).get());
        }
    }
    return names;
}

// The index of the first name equal to name without regard to case, or -1.
LONG indexOfName(const std::vector<ComBstr>& names, std::u16string_view name)
{
    // With duplicate names the first one wins.
    const auto found = std::find_if(names.begin(), names.end(),
                                    [&](const ComBstr& candidate) { return equalNoCase(candidate.view(), name); });
    return found == names.end() ? -1 : static_cast<LONG>(found - names.begin());
}

}  // namespace

std::vector<ComBstr> CSACubeDefController::measureNames(const Cube& cube) const
{
    // The temporary pointer from objectOf lives until the full expression ends, so the reference
    // passed to namesIn stays valid throughout the call.
    return namesIn(*objectOf<cube::ICubeMeasures>(*cube, &cube::ICubeDefinition::get_Measures));
}

std::vector<ComBstr> CSACubeDefController::dimensionNames(const Cube& cube) const
{
    return namesIn(*objectOf<cube::ICubeDimensions>(*cube, &cube::ICubeDefinition::get_Dimensions));
}

// The all level's name, if there is one, follows the real levels: Year and Month with the all name
// Total give three names, and index 2 is no level. The list therefore serves to compare names, not
// to find a level's index.
std::vector<ComBstr> CSACubeDefController::levelNamesOf(cube::ICubeHierarchy& hierarchy) const
{
    std::vector<ComBstr> names =
        namesIn(*objectOf<cube::ICubeHierarchyLevels>(hierarchy, &cube::ICubeHierarchy::get_Levels));
    ComBstr allName;
    call([&] { return hierarchy.get_AllLevelName(allName.receive()); });
    if (!allName.view().empty()) {
        names.push_back(std::move(allName));
    }
    return names;
}

// Collects in one pass what would otherwise be read from the cube again for each new item. The
// result is a snapshot: later changes to the cube do not reach it, so code that adds items must
// enter them here too.
CubeCatalog CSACubeDefController::catalogOf(const Cube& cube) const
{
    CubeCatalog catalog;
    const auto measures = objectOf<cube::ICubeMeasures>(*cube, &cube::ICubeDefinition::get_Measures);
    const LONG count = countOf(measures, unitName);
    for (LONG i = 0; i < count; ++i) {
        const auto measure = itemAt<cube::ICubeMeasure>(*measures, i);
        catalog.measureNames.enter(nameOf(*measure).view());
        const auto summary = objectOf<sa::IPQXSummaryField>(*measure, &cube::ICubeMeasure::get_SummaryField);
        // A measure without a summary still occupies its name, which was entered above, but there
        // is nothing to build a key from.
        if (!summary) {
            continue;
        }
        LONG operation = 0;
        call([&] { return summary->get_Operation(&operation); });
        const auto summarized = objectOf<sa::IPQXField>(*summary, &sa::IPQXSummaryField::get_SummarizedField);
        catalog.measured.insert(CubeCatalog::measuredKey(summarized.get(), operation));
    }
    for (const ComBstr& name : dimensionNames(cube)) {
        catalog.dimensionNames.enter(name.view());
    }
    return catalog;
}

// Finds the first measure that applies this operation to this field. Both must agree: with the sum
// of a field at 0 and its count at 1, asking for the count gives 1. It walks the cube and compares
// with IsSameField, whereas the catalog compares folded names.
LONG CSACubeDefController::findMeasureOf(const Cube& cube, sa::IPQXField* field, LONG operation) const
{
    const auto measures = objectOf<cube::ICubeMeasures>(*cube, &cube::ICubeDefinition::get_Measures);
    const LONG count = countOf(measures, unitName);
    for (LONG i = 0; i < count; ++i) {
        const auto measure = itemAt<cube::ICubeMeasure>(*measures, i);
        const auto summary = objectOf<sa::IPQXSummaryField>(*measure, &cube::ICubeMeasure::get_SummaryField);
        if (!summary) {
            continue;
        }
        LONG measured = 0;
        call([&] { return summary->get_Operation(&measured); });
        const auto summarized = objectOf<sa::IPQXField>(*summary, &sa::IPQXSummaryField::get_SummarizedField);
        if (measured == operation && fieldutil::IsSameField(summarized.get(), field)) {
            return i;
        }
    }
    return -1;
}

// ---- Field suitability, look-ups and names ----

HRESULT CSACubeDefController::CanUseAsMeasureField(sa::IPQXField* Field, VARIANT_BOOL* canUse)
{
    // The choice is spelled out because VARIANT_TRUE is -1, while a converted C++ true would be 1.
    // No cube is needed for this question.
    return answer(canUse, {Field}, [&] { return canUseAsMeasure(Field) ? VARIANT_TRUE : VARIANT_FALSE; });
}

HRESULT CSACubeDefController::CanUseAsHierarchyLevelField(sa::IPQXField* Field, VARIANT_BOOL* canUse)
{
    return answer(canUse, {Field}, [&] { return canUseAsHierarchyLevel(Field) ? VARIANT_TRUE : VARIANT_FALSE; });
}

HRESULT CSACubeDefController::FindMeasure(cube::ICubeMeasure* Measure, LONG* index)
{
    return answer(index, {Measure}, [&] { return findMeasure(requireCube(), Measure); });
}

HRESULT CSACubeDefController::FindMeasureByName(BSTR Name, LONG* index)
{
    // Name is not in the list of pointers handed to answer, since by COM convention a null BSTR
    // stands for an empty string. The position found among the names is the measure's index.
    return answer(index, {}, [&] { return indexOfName(measureNames(requireCube()), platform::com::bstrView(Name)); });
}

HRESULT CSACubeDefController::FindDimension(cube::ICubeDimension* Dimension, LONG* index)
{
    return answer(index, {Dimension}, [&] { return findDimension(requireCube(), Dimension); });
}

HRESULT CSACubeDefController::FindDimensionByName(BSTR Name, LONG* index)
{
    return answer(index, {}, [&] { return indexOfName(dimensionNames(requireCube()), platform::com::bstrView(Name)); });
}

namespace {

// The index of the first level of the hierarchy that matches, or -1.
template <typename Match>
LONG findLevel(cube::ICubeHierarchy& hierarchy, Match&& match)
{
    const auto levels = objectOf<cube::ICubeHierarchyLevels>(hierarchy, &cube::ICubeHierarchy::get_Levels);
    const LONG count = countOf(levels, unit);
    for (LONG i = 0; i < count; ++i) {
        // The level is held by a temporary that lasts only for this test, so match must not keep
        // the reference.
        if (match(*itemAt<cube::ICubeHierarchyLevel>(*levels, i))) {
            return i;
        }
    }
    return -1;
}

}  // namespace

HRESULT CSACubeDefController::FindHierarchyLevel(cube::ICubeDimension* Dimension,
                                                 cube::ICubeHierarchyLevel* HierarchyLevel, LONG* index)
{
    // The cube is required but not used further, so this look-up does not test whether the
    // dimension belongs to it. The two look-ups below go through firstHierarchy and raise an error
    // for a foreign dimension or one without a hierarchy.
    return answer(index, {Dimension, HierarchyLevel}, [&] {
        requireCube();
        // A dimension without a hierarchy has no level to find.
        const auto hierarchies = objectOf<cube::ICubeHierarchies>(*Dimension, &cube::ICubeDimension::get_Hierarchies);
        if (countOf(hierarchies, unitName) == 0) {
            // Both returns of the lambda must have the same type for it to be deduced; a bare -1
            // would be an int beside the LONG from findLevel.
            return LONG{-1};
        }
        return findLevel(*itemAt<cube::ICubeHierarchy>(*hierarchies, 0),
                         [&](cube::ICubeHierarchyLevel& level) { return sameObject(&level, HierarchyLevel); });
    });
}

HRESULT CSACubeDefController::FindDateTimeHierarchyLevel(cube::ICubeDimension* Dimension, LONG Options, LONG* index)
{
    return answer(index, {Dimension}, [&] {
        const Cube cube = requireCube();
        VARIANT_BOOL isDateTime = VARIANT_FALSE;
        call([&] { return Dimension->get_IsDateTime(&isDateTime); });
        // This comes before firstHierarchy, so a dimension that is not date-time yields -1 even if
        // it is not in the cube, where a date-time one would raise an error.
        if (isDateTime == VARIANT_FALSE) {
            return LONG{-1};
        }
        return findLevel(*firstHierarchy(cube, Dimension), [&](cube::ICubeHierarchyLevel& level) {
            LONG option = 0;
            call([&] { return level.get_DateTimeOption(&option); });
            // The whole value must be equal; Options is not treated as a set of bits, so a level
            // with option 3 is not found by asking for 1.
            return option == Options;
        });
    });
}

HRESULT CSACubeDefController::FindHierarchyLevelByName(cube::ICubeDimension* Dimension, BSTR Name, LONG* index)
{
    return answer(index, {Dimension}, [&] {
        // Only real levels are compared. The name of the all level, which levelNamesOf includes,
        // is not found here.
        return findLevel(*firstHierarchy(requireCube(), Dimension), [&](cube::ICubeHierarchyLevel& level) {
            return equalNoCase(nameOf(level).view(), platform::com::bstrView(Name));
        });
    });
}

HRESULT CSACubeDefController::MakeMeasureDefaultName(LONG SummaryOperation, sa::IPQXField* Field, BSTR* name)
{
    // A cube is needed because the name must be free among its measures. The operation is not
    // checked for support, so one that requireSupportedOperation refuses still gets a name. The
    // caller frees the returned BSTR, as COM requires for out strings.
    return answer(name, {Field}, [&] { return defaultMeasureName(requireCube(), SummaryOperation, Field).toBstr(); });
}

}  // namespace tolvark

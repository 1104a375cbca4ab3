// CDataDefController, the parameter fields a client prompts for: what GetPromptParameterFields
// answers, the per-report cache of the server's prompting reply (request 211) and the lookup of a
// subreport's cached parameter field.
//
// The main report's parameter fields live in the data definition itself; the cache keeps those of
// the subreports, by report name, with the flag that says whether a subreport is fetched on demand.
// The cache is asked of the server once and then answers every call that wants all fields; a call
// for the fields in use asks the server again when the report changed since (its answer is not
// kept). Every answer is a new collection of deep copies, so that a client that fills in values does
// not change the controller's own fields.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/LocaleText.h"
#include "platform/com/VariantChange.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/models/PropertyBagsInterfaces.h"
#include "shared/lib/controllerutil.h"
#include "shared/lib/hostserviceflag.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/sabstr.h"
#include "shared/lib/sabstrformat.h"
#include "tolvark/copyfieldinusefilter.h"
#include "tolvark/copyfieldinusewithoutcurrentvaluesfilter.h"
#include "tolvark/copyfieldwithoutcurrentvalues.h"
#include "tolvark/datadefcontroller.h"
#include "tolvark/datadefcontroller_parts.h"

namespace tolvark {

using namespace datadef_parts;
using platform::com::ComVariant;

namespace {

constexpr LONG promptFieldsRequestId = 211;

constexpr HRESULT qxErrSubreportNotFound = static_cast<HRESULT>(0x80042025);
constexpr UINT fieldNotInSubreportMessage = 17093;
constexpr UINT subreportNotFoundMessage = 17094;
constexpr UINT optionNotSupportedMessage = 17095;

// The caller's bag.
constexpr std::u16string_view includeOnDemandKey = u"IncludeOndemandSubreport";
constexpr std::u16string_view reportNameKey = u"ReportName";
constexpr std::u16string_view allKey = u"All";
constexpr std::u16string_view optionsKey = u"Options";
// The request's bag: the server's own key ends with a blank.
constexpr std::u16string_view requestIncludeOnDemandKey = u"IncludeOndemandSubreport ";
// Each bag of the reply.
constexpr std::u16string_view parameterFieldsKey = u"ParameterFields";
constexpr std::u16string_view onDemandKey = u"IsOnDemandSubreport";

// Which fields a call wants.
enum PromptOption : LONG {
    allFields = 0,
    allWithoutCurrentValues = 1,
    inUse = 2,
    inUseWithoutCurrentValues = 3,
};

struct PromptQuery {
    bool includeOnDemand = false;
    ComBstr reportName;
    LONG option = allFields;
};

// The named value of a bag; VT_EMPTY when the bag has none.
ComVariant valueOf(sa::IPQXPropertyBag& bag, std::u16string_view name)
{
    ComVariant value;
    ThrowIfFailed(unitName, bag.get_Value(ComBstr(name).get(), value.receive()));
    return value;
}

bool present(const ComVariant& value)
{
    return value.type() != VT_EMPTY && value.type() != VT_NULL;
}

// A value as a long; the callers (a report source among them) write Booleans, longs or texts.
LONG longOf(const ComVariant& value)
{
    ComVariant converted;
    ThrowIfFailed(unitName, VariantChangeType(converted.receive(), &value.get(), 0, VT_I4));
    return converted.get().lVal;
}

// Any non-zero number counts as true, whichever true the writer used.
bool boolOf(const ComVariant& value)
{
    return present(value) && longOf(value) != 0;
}

ComBstr textOf(const ComVariant& value)
{
    if (!present(value)) {
        return {};
    }
    ComVariant converted;
    ThrowIfFailed(unitName, VariantChangeType(converted.receive(), &value.get(), 0, VT_BSTR));
    return ComBstr(platform::com::bstrView(converted.get().bstrVal));
}

template <typename I>
ComPtr<I> objectOf(const ComVariant& value)
{
    const VARIANT& held = value.get();
    if ((held.vt != VT_DISPATCH && held.vt != VT_UNKNOWN) || held.punkVal == nullptr) {
        return {};
    }
    return as<I>(held.punkVal);
}

std::u16string decimalText(LONG value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

PromptQuery readQuery(sa::IPQXPropertyBag* bag)
{
    PromptQuery query;
    if (bag == nullptr) {
        return query;
    }
    query.includeOnDemand = boolOf(valueOf(*bag, includeOnDemandKey));
    query.reportName = textOf(valueOf(*bag, reportNameKey));
    if (const ComVariant all = valueOf(*bag, allKey); present(all)) {
        query.option = boolOf(all) ? allFields : inUseWithoutCurrentValues;
    } else if (const ComVariant options = valueOf(*bag, optionsKey); present(options)) {
        query.option = longOf(options);
    }
    return query;
}

// The filter an option copies through; null copies every field.
std::unique_ptr<IFieldFilter> filterFor(LONG option)
{
    switch (option) {
        case allWithoutCurrentValues:
            return std::make_unique<CCopyFieldWithoutCurrentValues>();
        case inUse:
            return std::make_unique<CCopyFieldInUseFilter>();
        case inUseWithoutCurrentValues:
            return std::make_unique<CCopyFieldInUseWithoutCurrentValuesFilter>();
        default:
            return nullptr;
    }
}

ComPtr<sa::IPQXFields> newFields()
{
    return createModelObject<sa::IPQXFields>(CLSID_Fields, u"Fields", unitName);
}

// Adds a deep copy of every field of source that filter passes (every field without one) to target.
void copyThrough(sa::IPQXFields* source, sa::IPQXFields& target, const IFieldFilter* filter)
{
    const LONG count = countOf(source, unitName);
    if (count == 0) {
        return;
    }
    ThrowIfFailed(unitName, target.Reserve(countOf(&target, unitName) + count));
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXField> field;
        ThrowIfFailed(unitName, source->get_Item(i, field.put()));
        if (filter != nullptr && !filter->Accept(field.get())) {
            continue;
        }
        ComPtr<sa::IPQXField> copy;
        ThrowIfFailed(unitName, field->Clone(VARIANT_TRUE, copy.put()));
        ThrowIfFailed(unitName, target.Add(copy.get()));
    }
}

// Copies each named field of source whole onto target's field of the same name; a name target
// lacks and a field without a name are passed over.
void copyByName(sa::IPQXFields* source, sa::IPQXFields& target, LCID lcid)
{
    const LONG count = countOf(source, unitName);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXField> field;
        ThrowIfFailed(unitName, source->get_Item(i, field.put()));
        const ComBstr name = nameOf(field.get());
        if (name.view().empty()) {
            continue;
        }
        LONG index = -1;
        ThrowIfFailed(unitName, target.FindByName(name.get(), lcid, &index));
        if (index < 0) {
            continue;
        }
        ComPtr<sa::IPQXField> own;
        ThrowIfFailed(unitName, target.get_Item(index, own.put()));
        const ComPtr<sa::IPQXParameterField> from = as<sa::IPQXParameterField>(field.get());
        const ComPtr<sa::IPQXParameterField> to = as<sa::IPQXParameterField>(own.get());
        if (!from || !to) {
            ThrowIfFailed(unitName, E_NOINTERFACE);
        }
        ThrowIfFailed(unitName, from->CopyTo(to.get(), VARIANT_TRUE));
    }
}

}  // namespace

// Subreports in the order the server first named them, so that an answer lists them in that order.
struct CDataDefController::PromptingCache {
    struct Entry {
        std::u16string reportName;
        ComPtr<sa::IPQXFields> fields;
        bool onDemand = false;
    };

    std::vector<Entry> entries;
    bool filled = false;

    Entry* find(std::u16string_view reportName)
    {
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
            return platform::com::compareNoCase(entry.reportName, reportName) == 0;
        });
        return found == entries.end() ? nullptr : &*found;
    }
};

std::shared_ptr<CDataDefController::PromptingCache> CDataDefController::promptingCache()
{
    return locked([&] {
        if (!promptingCache_) {
            promptingCache_ = std::make_shared<PromptingCache>();
        }
        return promptingCache_;
    });
}

std::vector<std::pair<ComBstr, ComPtr<sa::IPQXParameterField>>> CDataDefController::CachedSubreportParameterFields()
{
    // The entries are read under the lock; the fields are asked for their items outside it.
    std::vector<std::pair<std::u16string, ComPtr<sa::IPQXFields>>> reports;
    const std::shared_ptr<PromptingCache> cache = promptingCache();
    locked([&] {
        for (const PromptingCache::Entry& entry : cache->entries) {
            reports.emplace_back(entry.reportName, entry.fields);
        }
    });
    std::vector<std::pair<ComBstr, ComPtr<sa::IPQXParameterField>>> fields;
    for (const auto& [reportName, reportFields] : reports) {
        const LONG count = countOf(reportFields, unitName);
        for (LONG i = 0; i < count; ++i) {
            ComPtr<sa::IPQXField> item;
            ThrowIfFailed(unitName, reportFields->get_Item(i, item.put()));
            if (ComPtr<sa::IPQXParameterField> field = as<sa::IPQXParameterField>(item.get())) {
                fields.emplace_back(ComBstr(reportName), std::move(field));
            }
        }
    }
    return fields;
}

ComPtr<sa::IPQXFields> CDataDefController::GetPromptParameterFields(sa::IPQXPropertyBag* properties)
{
    const PromptQuery query = readQuery(properties);
    if (query.option < allFields || query.option > inUseWithoutCurrentValues) {
        const SABstr text =
            (SABstrFormat(langId(), optionNotSupportedMessage) << SABstr(decimalText(query.option))).Format();
        sa_error::ThrowErrorText(langId(), qxErrNotSupported, text.c_str(), unitName);
    }
    const bool named = !query.reportName.view().empty();
    const auto raiseNoSubreport = [&] {
        const SABstr text =
            (SABstrFormat(langId(), subreportNotFoundMessage) << SABstr(query.reportName.view())).Format();
        sa_error::ThrowErrorText(langId(), qxErrSubreportNotFound, text.c_str(), unitName);
    };

    // Without the host's answer the controller asks the server rather than refuse a subreport it
    // may simply not have fetched yet.
    bool flag = false;
    const bool serverLists = FAILED(hostServiceFlag(site().get(), flag)) || flag;

    const std::shared_ptr<PromptingCache> cache = promptingCache();
    const bool wantsAll = query.option == allFields || query.option == allWithoutCurrentValues;

    // The server's answer for this query; for all fields it is also stored.
    const auto fetch = [&] {
        const ComPtr<sa::IPQXPropertyBag> bag =
            createModelObject<sa::IPQXPropertyBag>(CLSID_PropertyBag, u"PropertyBag", unitName);
        ThrowIfFailed(unitName, bag->put_Value(ComBstr(allKey).get(), ComVariant(wantsAll).get()));
        ThrowIfFailed(unitName,
                      bag->put_Value(ComBstr(reportNameKey).get(), ComVariant(query.reportName.view()).get()));
        ThrowIfFailed(unitName, bag->put_Value(ComBstr(requestIncludeOnDemandKey).get(),
                                               ComVariant(wantsAll || query.includeOnDemand).get()));
        const ComPtr<ISAGenericRequest> request =
            CreateRequest<ISAGenericRequest>(CLSID_GenericRequest, promptFieldsRequestId, unitName);
        ThrowIfFailed(unitName, request->put_PropertyBag(bag.get()));
        const ComPtr<IPQXResultInfo> result = SendRequest(promptFieldsRequestId, 0, request.get());
        ComPtr<IUnknown> reply;
        if (result) {
            ThrowIfFailed(unitName, result->get_ReplyObject(reply.put()));
        }
        return reply;
    };

    if (!wantsAll) {
        if (modified() || serverLists) {
            const ComPtr<sa::IPQXPropertyBags> bags = as<sa::IPQXPropertyBags>(fetch().get());
            const ComPtr<sa::IPQXFields> answer = newFields();
            // The server already left out what the report does not use.
            const CCopyFieldWithoutCurrentValues withoutValues;
            const IFieldFilter* filter = query.option == inUseWithoutCurrentValues ? &withoutValues : nullptr;
            for (LONG i = 0, count = countOf(bags, unitName); i < count; ++i) {
                ComPtr<sa::IPQXPropertyBag> bag;
                ThrowIfFailed(unitName, bags->get_Item(i, bag.put()));
                if (bag) {
                    copyThrough(objectOf<sa::IPQXFields>(valueOf(*bag, parameterFieldsKey)).get(), *answer, filter);
                }
            }
            return answer;
        }
    } else if (named) {
        if (!serverLists) {
            raiseNoSubreport();
        }
        if (!locked([&] { return cache->find(query.reportName.view()) != nullptr; })) {
            StorePromptParameterFields(fetch().get());
        }
    } else if (serverLists && !locked([&] { return cache->filled; })) {
        StorePromptParameterFields(fetch().get());
    }

    // From the cache.
    const std::unique_ptr<IFieldFilter> filter = filterFor(query.option);
    const ComPtr<sa::IPQXFields> answer = newFields();
    if (named) {
        const std::pair<bool, ComPtr<sa::IPQXFields>> cached = locked([&] {
            const PromptingCache::Entry* entry = cache->find(query.reportName.view());
            return entry != nullptr ? std::pair(true, entry->fields) : std::pair(false, ComPtr<sa::IPQXFields>());
        });
        if (!cached.first) {
            raiseNoSubreport();
        }
        copyThrough(cached.second.get(), *answer, filter.get());
        return answer;
    }
    copyThrough(parameterFields().get(), *answer, filter.get());
    const std::vector<ComPtr<sa::IPQXFields>> subreports = locked([&] {
        std::vector<ComPtr<sa::IPQXFields>> listed;
        for (const PromptingCache::Entry& entry : cache->entries) {
            if (query.includeOnDemand || !entry.onDemand) {
                listed.push_back(entry.fields);
            }
        }
        return listed;
    });
    for (const ComPtr<sa::IPQXFields>& fields : subreports) {
        copyThrough(fields.get(), *answer, filter.get());
    }
    return answer;
}

void CDataDefController::StorePromptParameterFields(IUnknown* reply)
{
    const ComPtr<sa::IPQXPropertyBags> bags = as<sa::IPQXPropertyBags>(reply);
    if (reply != nullptr && !bags) {
        ThrowIfFailed(unitName, E_NOINTERFACE);
    }
    const std::shared_ptr<PromptingCache> cache = promptingCache();
    const LCID lcid = localeId();
    for (LONG i = 0, count = countOf(bags, unitName); i < count; ++i) {
        ComPtr<sa::IPQXPropertyBag> bag;
        ThrowIfFailed(unitName, bags->get_Item(i, bag.put()));
        if (!bag) {
            continue;
        }
        const ComBstr reportName = textOf(valueOf(*bag, reportNameKey));
        const ComPtr<sa::IPQXFields> fields = objectOf<sa::IPQXFields>(valueOf(*bag, parameterFieldsKey));
        const bool onDemand = boolOf(valueOf(*bag, onDemandKey));
        if (reportName.view().empty()) {
            copyByName(fields.get(), *parameterFields(), lcid);
            continue;
        }
        // A report seen for the first time keeps the reply's own collection; one seen before keeps
        // its collection (a client may hold its fields) and takes the new content by name.
        const ComPtr<sa::IPQXFields> known = locked([&] {
            if (PromptingCache::Entry* entry = cache->find(reportName.view())) {
                return entry->fields;
            }
            cache->entries.push_back(PromptingCache::Entry{std::u16string(reportName.view()),
                                                           fields ? fields : ComPtr<sa::IPQXFields>(), onDemand});
            return ComPtr<sa::IPQXFields>();
        });
        if (known && fields) {
            copyByName(fields.get(), *known, lcid);
        }
    }
    locked([&] { cache->filled = true; });
}

ComPtr<sa::IPQXParameterField> CDataDefController::FindSubreportParameterField(BSTR reportName, BSTR fieldName)
{
    const std::shared_ptr<PromptingCache> cache = promptingCache();
    struct Found {
        bool cached = false;
        ComPtr<sa::IPQXFields> fields;
    };
    const Found found = locked([&] {
        const PromptingCache::Entry* entry = cache->find(platform::com::bstrView(reportName));
        return entry != nullptr ? Found{true, entry->fields} : Found{};
    });
    if (!found.cached) {
        return {};
    }
    LONG index = -1;
    if (found.fields && fieldName != nullptr && SysStringLen(fieldName) > 0) {
        ThrowIfFailed(unitName, found.fields->FindByName(fieldName, localeId(), &index));
    }
    if (index < 0) {
        const SABstr text =
            (SABstrFormat(langId(), fieldNotInSubreportMessage)
             << SABstr(platform::com::bstrView(fieldName)) << SABstr(platform::com::bstrView(reportName)))
                .Format();
        sa_error::ThrowErrorText(langId(), qxErrFieldNotFound, text.c_str(), unitName);
    }
    ComPtr<sa::IPQXField> field;
    ThrowIfFailed(unitName, found.fields->get_Item(index, field.put()));
    return as<sa::IPQXParameterField>(field.get());
}

}  // namespace tolvark

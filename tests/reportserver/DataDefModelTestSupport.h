// Builders of the data-definition item tests: database fields, groups with their options, and the
// reads those tests repeat (a field's name, whether two pointers are one object), each in one call.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/StringsInterfaces.h"
#include "tests/reportserver/ModelStandInTestSupport.h"

namespace platform::reportserver::test {

// Value kinds the tests use.
inline constexpr LONG wholeNumberKind = 4;
inline constexpr LONG realKind = 7;
inline constexpr LONG dateKind = 9;
inline constexpr LONG textKind = 11;

// A database field named in formula form ("{T.F}") with a value kind, through the field interface.
inline com::ComPtr<sa::IPQXField> databaseField(std::u16string_view name, LONG valueKind = realKind)
{
    const auto field = create<sa::IPQXDatabaseField>(CLSID_DatabaseField);
    EXPECT_EQ(field->put_Name(com::ComBstr(name).get()), S_OK);
    EXPECT_EQ(field->put_ValueKind(valueKind), S_OK);
    return field.as<sa::IPQXField>(sa::IPQXField::iid);
}

inline com::ComPtr<sa::IPQXGroupOptions> plainOptions()
{
    return create<sa::IPQXGroupOptions>(CLSID_GroupOptions);
}

inline com::ComPtr<sa::IPQXGroupOptions> dateOptions(LONG condition)
{
    const auto options = create<sa::IPQXDateGroupOptions>(CLSID_DateGroupOptions);
    EXPECT_EQ(options->put_DateCondition(condition), S_OK);
    return options.as<sa::IPQXGroupOptions>(sa::IPQXGroupOptions::iid);
}

inline com::ComPtr<sa::IPQXGroupOptions> namedGroups(std::initializer_list<std::u16string_view> names)
{
    const auto list = create<sa::IPQXStrings>(CLSID_Strings);
    for (std::u16string_view name : names) {
        EXPECT_EQ(list->Add(com::ComBstr(name).get()), S_OK);
    }
    const auto options = create<sa::IPQXSpecifiedGroupOptions>(CLSID_SpecifiedGroupOptions);
    EXPECT_EQ(options->put_NamedGroups(list.get()), S_OK);
    return options.as<sa::IPQXGroupOptions>(sa::IPQXGroupOptions::iid);
}

// A group on a database field of that name, with plain options unless others are given.
inline com::ComPtr<sa::IPQXGroup> groupOn(std::u16string_view fieldName,
                                          com::ComPtr<sa::IPQXGroupOptions> options = plainOptions())
{
    const auto group = create<sa::IPQXGroup>(CLSID_Group);
    EXPECT_EQ(group->put_ConditionField(databaseField(fieldName).get()), S_OK);
    EXPECT_EQ(group->put_GroupOptions(options.get()), S_OK);
    return group;
}

// Copies source onto target, deep or shallow: the target then equals the source and says the same,
// and a change to the source afterwards (made by change) does not reach the target.
template <typename Interface>
void expectCopied(Interface* source, Interface* target, bool deep, const std::function<void(Interface*)>& change)
{
    ASSERT_EQ(source->CopyTo(target, deep ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    EXPECT_TRUE(equal(target, source));
    const std::u16string copied = textOf(target);
    EXPECT_EQ(copied, textOf(source));
    change(source);
    EXPECT_NE(textOf(source), copied) << "the change shows in the source";
    EXPECT_EQ(textOf(target), copied) << "a copy, not a link";
    EXPECT_EQ(source->CopyTo(source, VARIANT_TRUE), S_OK) << "copying onto itself changes nothing";
}

// The field's name as the field interface hands it out (empty for a null name).
inline std::u16string nameOf(sa::IPQXField* field)
{
    com::ComBstr name;
    EXPECT_EQ(field->get_Name(name.receive()), S_OK);
    return name.toU16String();
}

inline LONG valueKindOf(sa::IPQXField* field)
{
    LONG kind = -1;
    EXPECT_EQ(field->get_ValueKind(&kind), S_OK);
    return kind;
}

}  // namespace platform::reportserver::test

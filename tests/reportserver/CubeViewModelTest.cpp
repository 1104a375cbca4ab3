// Tests of what a cube view hands the drill-through: the document, the cube data, the selection and
// its members, each created by CLSID from the real library, read back as set, and reached late
// bound.
#include "platform/reportserver/models/OlapInterfaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchCall.h"
#include "platform/com/Utf.h"
#include "platform/reportserver/OleDbRowset.h"
#include "tests/reportserver/ModelStandInTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::test::create;
using platform::reportserver::test::sameObject;

// Creates the cube view objects through COM, sets values through their setters and compares both
// the HRESULT and the value that the getters give back. The member tests build their objects with
// memberOf and read them with valueOf, while textOf serves the text properties of the cube data.
// Objects handed back by the document and the selection are compared by identity, so a copy would
// fail. The last test repeats part of the path through dispatch ids instead of the typed
// interfaces, to show that both routes reach the same methods.
class CubeViewModelTest : public platform::reportserver::test::ModelStandInFixture {
protected:
    // A member of a dimension with one position per {key, caption} pair.
    static ComPtr<olap::ICubeMember> memberOf(std::u16string_view dimension,
                                              const std::vector<std::pair<ComVariant, ComVariant>>& path)
    {
        // The checks here are EXPECT and not ASSERT because a fatal gtest assertion can stand only
        // in a function that returns void. The order of the pairs fixes the positions, so the
        // first pair is read back at position 0.
        ComPtr<olap::ICubeMember> member = create<olap::ICubeMember>(CLSID_CubeMember);
        const ComBstr name(dimension);
        EXPECT_EQ(member->put_DimensionName(name.get()), S_OK);
        for (const auto& [key, caption] : path) {
            EXPECT_EQ(member->AddPosition(key.get(), caption.get()), S_OK);
        }
        return member;
    }

    // The expected HRESULT is a parameter so that refusals go through the same call as successes.
    // The value is returned either way, which lets a caller check what a refused read left in it.
    static ComVariant valueOf(olap::ICubeMember* member, LONG position, LONG kind, HRESULT expected = S_OK)
    {
        ComVariant value;
        EXPECT_EQ(member->get_Value(position, kind, value.receive()), expected)
            << "position " << position << ", kind " << kind;
        return value;
    }

    // Takes the getter as a pointer to member, so the three text properties share one helper. The
    // result is a string of its own, independent of the BSTR that is released on return.
    static std::u16string textOf(HRESULT (olap::ICubeData::*getter)(BSTR*), olap::ICubeData* data)
    {
        ComBstr text;
        EXPECT_EQ((data->*getter)(text.receive()), S_OK);
        return text.toU16String();
    }
};

TEST_F(CubeViewModelTest, EachClassIsCreatableByClsidAndProgIdWithItsInterfaces)
{
    struct Class {
        const char16_t* progId;
        CLSID clsid;
        IID iid;
        // Whether the class must answer IDispatch. The rowset row expects false, so gaining a
        // dispatch face there would fail the test just as losing one would in the other rows.
        bool dispatch;
    };
    const Class classes[] = {
        {u"ReportServer.CubeViewDocument", CLSID_CubeViewDocument, olap::ICubeViewDocument::iid, true},
        {u"ReportServer.CubeData", CLSID_CubeData, olap::ICubeData::iid, true},
        {u"ReportServer.CubeSelection", CLSID_CubeSelection, olap::ICubeSelection::iid, true},
        {u"ReportServer.CubeMember", CLSID_CubeMember, olap::ICubeMember::iid, true},
        {u"ReportServer.RowsetOnValueGrid", CLSID_RowsetOnValueGrid, IRowsetOnValueGrid::iid, false},
    };
    for (const Class& c : classes) {
        SCOPED_TRACE(testing::Message() << platform::com::utf16ToUtf8(c.progId));
        CLSID fromProgId{};
        // Fatal, since the object below is created from the CLSID that the registry lookup gives.
        // That way the ProgID is shown to lead to a class that can be created, besides matching
        // the constant.
        ASSERT_EQ(CLSIDFromProgID(c.progId, &fromProgId), S_OK);
        EXPECT_EQ(fromProgId, c.clsid);
        ComPtr<IUnknown> object;
        ASSERT_EQ(CoCreateInstance(fromProgId, nullptr, CLSCTX_INPROC_SERVER, c.iid, object.putVoid()), S_OK);
        // The smart pointer is empty when the object does not offer the interface, so its truth
        // value is compared with the expected flag in both directions.
        EXPECT_EQ(static_cast<bool>(object.as<IDispatch>(IID_IDispatch)), c.dispatch);
        const auto support = object.as<ISupportErrorInfo>(IID_ISupportErrorInfo);
        ASSERT_TRUE(support);
        // S_OK is the standard answer that an interface reports rich error information; S_FALSE
        // would tell clients not to ask for it.
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(c.iid), S_OK);
    }
    // Starts from the other interface than the table did: created as IRowset, then asked for
    // IRowsetOnValueGrid. Both must be reachable from one instance.
    const ComPtr<oledb::IRowset> rowset = create<oledb::IRowset>(CLSID_RowsetOnValueGrid);
    EXPECT_TRUE(rowset.as<IRowsetOnValueGrid>(IRowsetOnValueGrid::iid)) << "one object, both faces";
}

TEST_F(CubeViewModelTest, TheDocumentHoldsNothingUntilSetThenTheObjectsGiven)
{
    const ComPtr<olap::ICubeViewDocument> document = create<olap::ICubeViewDocument>(CLSID_CubeViewDocument);
    ASSERT_TRUE(document);
    ComPtr<cube::ICubeDefinition> definition;
    // A part that was not set is a success with a null pointer. Callers have to test the pointer,
    // because the HRESULT alone does not tell them that nothing is there.
    ASSERT_EQ(document->get_CubeDefinition(definition.put()), S_OK);
    EXPECT_FALSE(definition);
    ComPtr<olap::ICubeData> data;
    ASSERT_EQ(document->get_CubeData(data.put()), S_OK);
    EXPECT_FALSE(data);

    const ComPtr<olap::ICubeData> given = create<olap::ICubeData>(CLSID_CubeData);
    ASSERT_EQ(document->put_CubeData(given.get()), S_OK);
    ASSERT_EQ(document->get_CubeData(data.put()), S_OK);
    EXPECT_TRUE(sameObject(data.get(), given.get()));

    const ComPtr<cube::ICubeDefinition> cube = create<cube::ICubeDefinition>(CLSID_CubeDefinition);
    ASSERT_EQ(document->put_CubeDefinition(cube.get()), S_OK);
    ASSERT_EQ(document->get_CubeDefinition(definition.put()), S_OK);
    EXPECT_TRUE(sameObject(definition.get(), cube.get())) << "the definition itself, not a copy";

    ASSERT_EQ(document->put_CubeData(nullptr), S_OK);
    // The pointer data still refers to the given object here, so finding it empty afterwards shows
    // that the old value was replaced by null.
    ASSERT_EQ(document->get_CubeData(data.put()), S_OK);
    EXPECT_FALSE(data) << "null lets the cube data go";
    // A null out-pointer is answered with E_POINTER, which keeps it apart from the null result of
    // a part that was not set.
    EXPECT_EQ(document->get_CubeData(nullptr), E_POINTER);
    EXPECT_EQ(document->get_CubeDefinition(nullptr), E_POINTER);
}

TEST_F(CubeViewModelTest, CubeDataShowsCaptionsWithEmptyTextsUntilSetAndKeepsWhatIsSet)
{
    const ComPtr<olap::ICubeData> data = create<olap::ICubeData>(CLSID_CubeData);
    ASSERT_TRUE(data);
    LONG options = -1;
    ASSERT_EQ(data->get_Options(&options), S_OK);
    EXPECT_EQ(options, olap::optionCaption);
    EXPECT_EQ(textOf(&olap::ICubeData::get_AllCaption, data.get()), u"");
    EXPECT_EQ(textOf(&olap::ICubeData::get_QuarterPrefix, data.get()), u"");
    EXPECT_EQ(textOf(&olap::ICubeData::get_WeekPrefix, data.get()), u"");

    // The value read back must be the exact combination. A setter that cleared the 8 or reduced
    // the value to one named option would fail below.
    ASSERT_EQ(data->put_Options(olap::optionCaptionOrKey | 8), S_OK);
    // The ComBstr is a temporary that is gone at the end of the statement, so the later read
    // succeeds only if the object took a copy. The same holds for the two texts that follow.
    ASSERT_EQ(data->put_AllCaption(ComBstr(u"All %1").get()), S_OK);
    ASSERT_EQ(data->put_QuarterPrefix(ComBstr(u"Q").get()), S_OK);
    // The blank at the end is part of the value and has to survive; the comparison below would
    // notice a trimmed text.
    ASSERT_EQ(data->put_WeekPrefix(ComBstr(u"Minggu ").get()), S_OK);
    ASSERT_EQ(data->get_Options(&options), S_OK);
    EXPECT_EQ(options, olap::optionCaptionOrKey | 8) << "every bit is kept";
    EXPECT_EQ(textOf(&olap::ICubeData::get_AllCaption, data.get()), u"All %1");
    EXPECT_EQ(textOf(&olap::ICubeData::get_QuarterPrefix, data.get()), u"Q");
    EXPECT_EQ(textOf(&olap::ICubeData::get_WeekPrefix, data.get()), u"Minggu ");

    // A null BSTR stands for the empty string by COM convention, so it is accepted and clears the
    // caption "All %1" set above.
    ASSERT_EQ(data->put_AllCaption(nullptr), S_OK);
    EXPECT_EQ(textOf(&olap::ICubeData::get_AllCaption, data.get()), u"") << "a null text is the empty one";
    EXPECT_EQ(data->get_Options(nullptr), E_POINTER);
    EXPECT_EQ(data->get_WeekPrefix(nullptr), E_POINTER);
}

TEST_F(CubeViewModelTest, AMemberKeepsItsDimensionAndEachPositionsKeyAndCaption)
{
    // Keys may differ in type within one member: the first is a text and the other two are
    // integers. Where key and caption differ, as with 3 and "March", reading both at one position
    // shows that they are held apart.
    const ComPtr<olap::ICubeMember> member = memberOf(u"Shipped", {{ComVariant(u"All"), ComVariant(u"All")},
                                                                   {ComVariant(2024), ComVariant(u"2024")},
                                                                   {ComVariant(3), ComVariant(u"March")}});
    ComBstr name;
    ASSERT_EQ(member->get_DimensionName(name.receive()), S_OK);
    EXPECT_EQ(name.toU16String(), u"Shipped");
    LONG depth = 0;
    ASSERT_EQ(member->get_Depth(&depth), S_OK);
    EXPECT_EQ(depth, 3);

    const ComVariant key = valueOf(member.get(), 1, olap::memberKey);
    // The type is a fatal check because VARIANT is a union: lVal or bstrVal means something only
    // once the type tag is known.
    ASSERT_EQ(key.type(), VT_I4);
    EXPECT_EQ(key.get().lVal, 2024);
    // Positions count from zero, so with the path All, 2024, March the index 2 is the last one and
    // gives "March".
    const ComVariant caption = valueOf(member.get(), 2, olap::memberCaption);
    ASSERT_EQ(caption.type(), VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(caption.get().bstrVal), u"March");
    EXPECT_EQ(valueOf(member.get(), 2, olap::memberKey).get().lVal, 3);
}

TEST_F(CubeViewModelTest, AMemberRefusesAPositionOrKindOutsideItsPathWithAnEmptyValue)
{
    const ComPtr<olap::ICubeMember> member = memberOf(u"Customer", {{ComVariant(7), ComVariant(u"Budi")}});
    struct Case {
        LONG position;
        LONG kind;
    };
    // With one position stored, index 0 is the sole valid one, so -1 and 1 lie just outside on
    // either side. The pairs with position 0 isolate a bad kind, and the last pair is wrong in
    // both.
    for (const Case& c : {Case{-1, olap::memberKey}, Case{1, olap::memberKey}, Case{1, olap::memberCaption}, Case{0, 0},
                          Case{0, 3}, Case{-1, 0}}) {
        const ComVariant value = valueOf(member.get(), c.position, c.kind, E_INVALIDARG);
        EXPECT_EQ(value.type(), VT_EMPTY) << "position " << c.position << ", kind " << c.kind;
    }
    // Position and kind are valid here, which leaves the null out-pointer as the reason for the
    // refusal.
    EXPECT_EQ(member->get_Value(0, olap::memberKey, nullptr), E_POINTER);
    EXPECT_EQ(member->get_Depth(nullptr), E_POINTER);

    const ComPtr<olap::ICubeMember> empty = create<olap::ICubeMember>(CLSID_CubeMember);
    // Starts at -1 because 0 is the expected depth; a getter that succeeded without writing would
    // otherwise pass unnoticed.
    LONG depth = -1;
    ASSERT_EQ(empty->get_Depth(&depth), S_OK);
    EXPECT_EQ(depth, 0);
    // Without positions even index 0 is outside the path, so there is no default position to fall
    // back on.
    valueOf(empty.get(), 0, olap::memberKey, E_INVALIDARG);
}

TEST_F(CubeViewModelTest, AMemberKeepsTheValueAByReferenceArgumentPointsAt)
{
    const ComPtr<olap::ICubeMember> member = create<olap::ICubeMember>(CLSID_CubeMember);
    LONG year = 2024;
    // The variant carries the address of year and not its value, as late bound callers may pass
    // arguments. The variable must therefore stay alive until AddPosition has returned.
    VARIANT key = platform::com::byReference(&year);
    const ComVariant caption(u"2024");
    ASSERT_EQ(member->AddPosition(key, caption.get()), S_OK);
    // Changes the variable after the call. A member that had kept the pointer would now report
    // 1999, where 2024 is expected below.
    year = 1999;
    const ComVariant kept = valueOf(member.get(), 0, olap::memberKey);
    ASSERT_EQ(kept.type(), VT_I4) << "the value itself, not the reference";
    EXPECT_EQ(kept.get().lVal, 2024);
}

TEST_F(CubeViewModelTest, TheSelectionHoldsItsMembersInOrderFromIndexZero)
{
    const ComPtr<olap::ICubeSelection> selection = create<olap::ICubeSelection>(CLSID_CubeSelection);
    LONG count = -1;
    ASSERT_EQ(selection->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);

    const ComPtr<olap::ICubeMember> customer = memberOf(u"Customer", {{ComVariant(u"Budi"), ComVariant(u"Budi")}});
    const ComPtr<olap::ICubeMember> shipped = memberOf(u"Shipped", {{ComVariant(2024), ComVariant(u"2024")}});
    ASSERT_EQ(selection->Add(customer.get()), S_OK);
    ASSERT_EQ(selection->Add(shipped.get()), S_OK);
    // Placed before the count is read, so the 2 that follows also shows that the refused null left
    // no entry behind.
    EXPECT_EQ(selection->Add(nullptr), E_POINTER);
    ASSERT_EQ(selection->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);

    ComPtr<olap::ICubeMember> member;
    ASSERT_EQ(selection->get_Member(0, member.put()), S_OK);
    EXPECT_TRUE(sameObject(member.get(), customer.get()));
    ASSERT_EQ(selection->get_Member(1, member.put()), S_OK);
    EXPECT_TRUE(sameObject(member.get(), shipped.get()));
    // With two members the valid indexes are 0 and 1, so these are the nearest ones outside, the
    // upper being equal to the count.
    for (LONG outside : {-1, 2}) {
        EXPECT_EQ(selection->get_Member(outside, member.put()), E_INVALIDARG) << outside;
        // On the first pass member still held the shipped object when the call was made. A refused
        // read therefore has to clear the caller's pointer and not leave the earlier member in it.
        EXPECT_FALSE(member);
    }
}

TEST_F(CubeViewModelTest, LateBoundClientsBuildAMemberAndReadItsValue)
{
    const ComPtr<olap::ICubeMember> member = create<olap::ICubeMember>(CLSID_CubeMember);
    const ComVariant dimension(u"Customer");
    // The ids are written out as numbers because late bound clients may have stored them.
    // Renumbering the interface breaks such clients, and this test with them.
    constexpr DISPID dimensionName = 1;
    constexpr DISPID value = 3;
    constexpr DISPID addPosition = 4;
    ASSERT_EQ(platform::com::invoke(member.get(), dimensionName, DISPATCH_PROPERTYPUT, {&dimension.get(), 1}, nullptr),
              S_OK);
    const ComVariant key(42);
    const ComVariant caption(u"Budi");
    // The arguments stand in declared order, key first, although DISPPARAMS stores them last
    // first. If they arrived swapped, the caption read below would be 42 and not "Budi". The array
    // copies the raw variants without owning them, so key and caption must outlive the call.
    const VARIANT args[] = {key.get(), caption.get()};
    ASSERT_EQ(platform::com::invoke(member.get(), addPosition, DISPATCH_METHOD, args, nullptr), S_OK);
    const ComVariant at(0);
    const ComVariant kind(olap::memberCaption);
    // Position first, then kind, as in the typed get_Value; the result travels back through the
    // separate result variant.
    const VARIANT read[] = {at.get(), kind.get()};
    ComVariant result;
    ASSERT_EQ(platform::com::invoke(member.get(), value, DISPATCH_PROPERTYGET, read, result.receive()), S_OK);
    ASSERT_EQ(result.type(), VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(result.get().bstrVal), u"Budi");

    const ComPtr<olap::ICubeSelection> selection = create<olap::ICubeSelection>(CLSID_CubeSelection);
    // The member travels as an object inside a variant. The count of 1 read below shows that Add
    // accepted it in that form.
    const ComVariant added(member.get());
    constexpr DISPID add = 3;
    ASSERT_EQ(platform::com::invoke(selection.get(), add, DISPATCH_METHOD, {&added.get(), 1}, nullptr), S_OK);
    ComVariant count;
    ASSERT_EQ(platform::com::invoke(selection.get(), 1, DISPATCH_PROPERTYGET, {}, count.receive()), S_OK);
    EXPECT_EQ(count.get().lVal, 1);
}

}  // namespace

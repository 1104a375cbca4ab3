// Tests of the field collection's look-up by name through its name index: without regard to case in
// the language asked, the first match, and right after every change of the collection (insert,
// remove, move, copies, XML) and of a field renamed in place while the collection holds it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Locale.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "tests/reportserver/ModelStandInTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::test::cloneOf;
using platform::reportserver::test::create;

// The look-ups in the tests below use this locale unless a row asks for another one.
constexpr LCID neutral = LOCALE_NEUTRAL;
// Turkish pairs "i" with a dotted capital and "I" with the dotless "ı". "id" and "ID" are
// therefore different names here, while the neutral locale takes them for one.
constexpr LCID turkish = 0x041F;

// EXPECT is used because gtest's ASSERT macros can only stand in functions that return void. A
// failed put_Name is recorded and the field is still returned.
ComPtr<sa::IPQXModelField> modelField(std::u16string_view name)
{
    const auto field = create<sa::IPQXModelField>(CLSID_Field);
    EXPECT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
    return field;
}

ComPtr<sa::IPQXField> asField(const ComPtr<sa::IPQXModelField>& field)
{
    return field.as<sa::IPQXField>(sa::IPQXField::iid);
}

// The second base supplies the XML document for the save and load round trip. Inheriting it as
// protected keeps its members usable inside the tests only.
class DataDefModelFindByNameTest : public platform::reportserver::test::ModelStandInFixture,
                                   protected platform::reportserver::test::ModelXmlDocument {
protected:
    // The base fixture is set up before the document is made, and TearDown undoes the two in
    // reverse, so the document exists only while the base's set-up holds.
    void SetUp() override
    {
        ModelStandInFixture::SetUp();
        newDocument();
    }
    void TearDown() override
    {
        dropDocument();
        ModelStandInFixture::TearDown();
    }

    // Fields are appended in the order of the list, so a name's position in the braces is the
    // index a look-up must answer. The temporary pointers end with each Add, which leaves the
    // caller with the collection alone.
    static ComPtr<sa::IPQXFields> fieldsNamed(std::initializer_list<std::u16string_view> names)
    {
        const auto fields = create<sa::IPQXFields>(CLSID_Fields);
        for (std::u16string_view name : names) {
            EXPECT_EQ(fields->Add(asField(modelField(name)).get()), S_OK);
        }
        return fields;
    }

    static LONG find(sa::IPQXFields* fields, std::u16string_view name, LCID lcid = neutral)
    {
        // A hit gives 0 or more and a miss gives -1, so starting at -2 shows up a call that
        // reports S_OK without writing the index.
        LONG index = -2;
        EXPECT_EQ(fields->FindByName(ComBstr(name).get(), lcid, &index), S_OK);
        return index;
    }
};

// An index of -1 in a row means that no field of that name may be found in that language.
struct FindRow {
    const char16_t* name;
    LCID lcid;
    LONG index;
};

// "name" fits both the field at 1 and the one at 2, so the expected 1 proves that the first match
// wins.
TEST_F(DataDefModelFindByNameTest, FindsTheFirstFieldOfTheNameWithoutRegardToCaseInTheLanguageAsked)
{
    const auto fields = fieldsNamed({u"ID", u"Name", u"NAME", u"Straße", u"KODE"});
    // "Nam" and "Names" rule out matches on part of a name or beyond it. "STRASSE" must find
    // "Straße" at 3 although the two differ in length. In Turkish "ıd" is the small form of "ID"
    // and finds 0, while "id" finds nothing.
    const FindRow rows[] = {
        {u"name", neutral, 1},   {u"NAME", neutral, 1},   {u"kode", neutral, 4}, {u"Nam", neutral, -1},
        {u"", neutral, -1},      {u"Names", neutral, -1}, {u"id", neutral, 0},   {u"STRASSE", neutral, 3},
        {u"straße", neutral, 3}, {u"id", turkish, -1},    {u"ID", turkish, 0},   {u"ıd", turkish, 0},
    };
    for (const FindRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << "row " << (&row - rows));
        EXPECT_EQ(find(fields.get(), row.name, row.lcid), row.index);
    }
    // The index is set back to -2 so that the -1 after the null name must have been written by
    // that call.
    LONG index = -2;
    EXPECT_EQ(fields->FindByName(nullptr, neutral, &index), S_OK) << "a null name is the empty one";
    EXPECT_EQ(index, -1);
    // The name exists at 0, so the error can only come from the missing place for the answer.
    EXPECT_EQ(fields->FindByName(ComBstr(u"ID").get(), neutral, nullptr), E_POINTER);
}

// The sharp s folds to "ss", so plain lower-casing of ASCII letters would miss these pairs. Both
// directions are tried: the ASCII spelling held and the other asked, then the other way round.
TEST_F(DataDefModelFindByNameTest, AnAsciiNameFindsAFieldWhoseNameOnlyFoldsToIt)
{
    const auto fields = fieldsNamed({u"Tara", u"STRASSE"});
    EXPECT_EQ(find(fields.get(), u"straße"), 1);
    const auto other = fieldsNamed({u"Tara", u"Straße"});
    EXPECT_EQ(find(other.get(), u"STRASSE"), 1);
    EXPECT_EQ(find(other.get(), u"strasse"), 1);
}

// The collection is carried from step to step, so each change is an ASSERT: after a failed one,
// the later indexes would mean nothing. The line comments give the order of the fields after the
// change.
TEST_F(DataDefModelFindByNameTest, TheIndexStaysRightThroughInsertRemoveAndMove)
{
    // "B" and "b" are one name to the look-up, which lets the steps show which of two namesakes is
    // answered as they shift.
    const auto fields = fieldsNamed({u"A", u"B", u"b", u"C"});
    LONG at = -1;
    // Each step, then where "b" and "c" are found.
    ASSERT_EQ(fields->Insert(asField(modelField(u"B")).get(), 0, &at), S_OK);  // B A B b C
    EXPECT_EQ(find(fields.get(), u"b"), 0);
    EXPECT_EQ(find(fields.get(), u"c"), 4);
    ASSERT_EQ(fields->Remove(0), S_OK);  // A B b C
    EXPECT_EQ(find(fields.get(), u"b"), 1);
    ASSERT_EQ(fields->Remove(1), S_OK);  // A b C
    EXPECT_EQ(find(fields.get(), u"B"), 1) << "the later field of the name is found once the first is gone";
    // The field at 2 goes to the front and the ones it passes shift up by one, so "b" goes from 1
    // to 2 without being moved itself.
    ASSERT_EQ(fields->Move(2, 0, &at), S_OK);  // C A b
    EXPECT_EQ(find(fields.get(), u"c"), 0);
    EXPECT_EQ(find(fields.get(), u"b"), 2);
    // The second argument is the place the field has after the move: 2 is the last place of three,
    // and C ends there.
    ASSERT_EQ(fields->Move(0, 2, &at), S_OK);  // A b C
    EXPECT_EQ(find(fields.get(), u"c"), 2);
    EXPECT_EQ(find(fields.get(), u"a"), 0);
    ASSERT_EQ(fields->Add(asField(modelField(u"D")).get()), S_OK);  // A b C D
    EXPECT_EQ(find(fields.get(), u"d"), 3);
    // An index of -1 appends, so the new "a" stands at 4 behind "D".
    ASSERT_EQ(fields->Insert(asField(modelField(u"a")).get(), -1, &at), S_OK);  // A b C D a
    EXPECT_EQ(find(fields.get(), u"A"), 0) << "an appended namesake does not displace the first";
    // With "A" gone from 0, its name passes to the "a" at 4, which has shifted down to 3.
    ASSERT_EQ(fields->Remove(0), S_OK);  // b C D a
    EXPECT_EQ(find(fields.get(), u"A"), 3);
}

TEST_F(DataDefModelFindByNameTest, AFieldRenamedInPlaceIsFoundByItsNewNameAndNoLongerByItsOld)
{
    const auto fields = fieldsNamed({u"Netto", u"Bruto", u"Tara", u"netto"});
    // Looking up before the renaming means the index has already been used with the old names, so
    // an entry kept from then would show below.
    EXPECT_EQ(find(fields.get(), u"NETTO"), 0);

    // As a controller's modify does: the field read out of the collection gets new content.
    ComPtr<sa::IPQXField> held;
    // The collection hands out the field it holds, not a copy, so a change made through this
    // pointer changes the collection's content without any call on the collection.
    ASSERT_EQ(fields->get_Item(0, held.put()), S_OK);
    const auto renamed = held.as<sa::IPQXModelField>(sa::IPQXModelField::iid);
    // CopyTo replaces the whole content, name included. The put_Name further down changes the name
    // alone, and the index must follow both ways.
    ASSERT_EQ(modelField(u"Berat")->CopyTo(renamed.get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(find(fields.get(), u"berat"), 0);
    EXPECT_EQ(find(fields.get(), u"netto"), 3) << "the old name now belongs to the later field only";

    ASSERT_EQ(fields->get_Item(2, held.put()), S_OK);
    ASSERT_EQ(held.as<sa::IPQXModelField>(sa::IPQXModelField::iid)->put_Name(ComBstr(u"Gross").get()), S_OK);
    EXPECT_EQ(find(fields.get(), u"tara"), -1);
    EXPECT_EQ(find(fields.get(), u"gross"), 2);
}

TEST_F(DataDefModelFindByNameTest, CopiesAndTheXmlReadKeepTheIndexOfWhatTheyHold)
{
    const auto fields = fieldsNamed({u"Netto", u"Bruto"});
    const auto deep = cloneOf(fields.get(), true);
    const auto shallow = cloneOf(fields.get(), false);
    EXPECT_EQ(find(deep.get(), u"bruto"), 1);
    EXPECT_EQ(find(shallow.get(), u"BRUTO"), 1);

    // "Bruto" stands at 0 before the copy and must be found at 1 after it. "Tara" must be gone,
    // since the copy replaces what the target held.
    const auto target = fieldsNamed({u"Bruto", u"Tara", u"X"});
    ASSERT_EQ(fields->CopyTo(target.get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(find(target.get(), u"bruto"), 1);
    EXPECT_EQ(find(target.get(), u"tara"), -1);

    save(fields.get());
    // The collection read into already holds "Bruto" at 0. If loading added to it instead of
    // replacing, the look-up would answer 0 and not 1.
    const auto read = fieldsNamed({u"Bruto"});
    ASSERT_EQ(load(read.get()), S_OK);
    EXPECT_EQ(find(read.get(), u"bruto"), 1);
    EXPECT_EQ(find(read.get(), u"netto"), 0);
}

// These fields come from another class with its own put_Name, and share the collection through the
// general field interface. The braces and the question mark belong to the name.
TEST_F(DataDefModelFindByNameTest, ParameterFieldsAreFoundByName)
{
    const auto fields = create<sa::IPQXFields>(CLSID_Fields);
    for (const char16_t* name : {u"{?Dari}", u"{?Sampai}"}) {
        const auto parameter = create<sa::IPQXParameterField>(CLSID_ParameterField);
        ASSERT_EQ(parameter->put_Name(ComBstr(name).get()), S_OK);
        ASSERT_EQ(fields->Add(parameter.as<sa::IPQXField>(sa::IPQXField::iid).get()), S_OK);
    }
    EXPECT_EQ(find(fields.get(), u"{?sampai}"), 1);
}

// Look-ups on several threads while another inserts, moves, renames and removes fields behind the
// first two: those two are always found where they stand.
TEST_F(DataDefModelFindByNameTest, LookUpsBesideChangesOnAnotherThreadAgree)
{
    const auto fields = fieldsNamed({u"Anchor", u"Second"});
    std::vector<std::thread> threads;
    // Slot 0 belongs to the changing thread and slots 1 to 4 to the readers. Each thread writes
    // only its own slot and the vector never grows, so no lock is needed.
    std::vector<std::string> failures(5);
    threads.emplace_back([&] {
        for (int i = 0; i < 300 && failures[0].empty(); ++i) {
            // One round puts "Churn" at 2, inserts "anchor" before it, swaps the two, renames
            // "Churn" to "Second" and removes both. Namesakes of the first two fields thus come
            // and go behind them, and a look-up answering a later match would fail. The || chain
            // stops at the first failed step.
            const auto churn = modelField(u"Churn");
            LONG at = -1;
            LONG movedTo = -1;
            if (FAILED(fields->Insert(asField(churn).get(), -1, &at)) ||
                FAILED(fields->Insert(asField(modelField(u"anchor")).get(), 2, &at)) ||
                FAILED(fields->Move(3, 2, &movedTo)) || FAILED(churn->put_Name(ComBstr(u"Second").get())) ||
                FAILED(fields->Remove(3)) || FAILED(fields->Remove(2))) {
                failures[0] = "change " + std::to_string(i);
            }
        }
    });
    for (std::size_t t = 1; t < failures.size(); ++t) {
        // The slot number is captured by value because the loop goes on changing t while the
        // thread runs.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                LONG index = -99;
                if (FAILED(fields->FindByName(ComBstr(u"ANCHOR").get(), neutral, &index)) || index != 0) {
                    failures[t] = "anchor at " + std::to_string(index);
                    return;
                }
                if (FAILED(fields->FindByName(ComBstr(u"second").get(), neutral, &index)) || index != 1) {
                    failures[t] = "second at " + std::to_string(index);
                    return;
                }
            }
        });
    }
    // No ASSERT stands between starting the threads and this loop, as an early return would
    // destroy joinable threads and end the program. The slots are read only after the joins.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::string& failure : failures) {
        EXPECT_EQ(failure, "");
    }
    // Each round removes the two fields it inserted, so just the first two are left.
    LONG count = -1;
    ASSERT_EQ(fields->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(find(fields.get(), u"churn"), -1);
}

// A bulk load that looks up each field just after adding it: every look-up answers the field's own
// place (the index is kept as fields are appended, not rebuilt).
TEST_F(DataDefModelFindByNameTest, EveryFieldOfABulkLoadIsFoundWhereItWasAppended)
{
    const auto fields = create<sa::IPQXFields>(CLSID_Fields);
    constexpr LONG count = 5000;
    ASSERT_EQ(fields->Reserve(count), S_OK);
    for (LONG i = 0; i < count; ++i) {
        // The digits are ASCII, so widening them one at a time gives the right UTF-16 text: 12
        // becomes "F12".
        std::u16string name = u"F";
        for (const char digit : std::to_string(i)) {
            name += static_cast<char16_t>(digit);
        }
        LONG at = -1;
        ASSERT_EQ(fields->Insert(asField(modelField(name)).get(), -1, &at), S_OK);
        // The look-up asks in the other case, "f12" for the field at 12. ASSERT ends the test at
        // the first wrong place instead of reporting thousands.
        ASSERT_EQ(find(fields.get(), u"f" + name.substr(1)), i);
    }
    EXPECT_EQ(find(fields.get(), u"F0"), 0);
    // The last name added is "F4999", so this one is just past the end.
    EXPECT_EQ(find(fields.get(), u"F5000"), -1);
}

}  // namespace

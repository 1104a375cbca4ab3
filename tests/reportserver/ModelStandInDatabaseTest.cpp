// Tests of the database model's stand-ins: a database with its tables and table links, tables with
// their fields, database fields, links with their field-name lists: defaults, clones and copies
// (deep and shallow), comparison, the look-ups without case, putting items at a position and
// taking them out, bad indexes, the further interfaces of a parameterized table, value kinds of
// every field class, registration, late-bound use and XML.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/PersistXml.h"
#include "platform/com/XmlDom.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "platform/reportserver/models/StringsInterfaces.h"
#include "platform/reportserver/models/TableLinksInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "tests/reportserver/ModelStandInTestSupport.h"
#include "tests/support/ComTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::ITableSetup;
using platform::reportserver::test::cloneOf;
using platform::reportserver::test::create;
using platform::reportserver::test::equal;
using platform::reportserver::test::sameObject;
using platform::reportserver::test::textOf;
using testsupport::callByName;

// Narrows each UTF-16 unit to one char without converting, which gives valid UTF-8 for ASCII text
// alone. It is used for trace and failure messages, so no check depends on its result.
std::string utf8(std::u16string_view text)
{
    return std::string(text.begin(), text.end());
}

// Builders and readers shared by the tests below, layered from strings and fields up to a whole
// database. The builders make new objects on each call, which the comparison and clone tests rely
// on: two calls with the same arguments give equal content in different objects. They check with
// EXPECT because they return values, so after a failed step they still return the object as far as
// it was filled.
class ModelStandInDatabaseTest : public platform::reportserver::test::ModelStandInFixture {
protected:
    // The table alias is stored in the field itself, not looked up from a table: a field that
    // belongs to no table still describes itself as "A.Qty".
    static ComPtr<sa::IPQXDatabaseField> databaseField(std::u16string_view alias, std::u16string_view name,
                                                       LONG valueKind, bool linkField = true)
    {
        auto made = create<sa::IPQXDatabaseField>(CLSID_DatabaseField);
        EXPECT_EQ(made->put_TableAlias(ComBstr(alias).get()), S_OK);
        EXPECT_EQ(made->put_Name(ComBstr(name).get()), S_OK);
        EXPECT_EQ(made->put_ValueKind(valueKind), S_OK);
        EXPECT_EQ(made->put_IsLinkField(linkField ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        return made;
    }
    // Hands out the table's own collection, so a field added through the returned pointer is added
    // to the table.
    static ComPtr<sa::IPQXFields> fieldsOf(sa::IPQXTable* table)
    {
        ComPtr<sa::IPQXFields> fields;
        EXPECT_EQ(table->get_Fields(fields.put()), S_OK);
        return fields;
    }
    // A table of that alias and name with database fields of the given names, each of kind 4.
    static ComPtr<sa::IPQXTable> table(std::u16string_view alias, std::u16string_view name,
                                       std::initializer_list<std::u16string_view> fieldNames = {})
    {
        auto made = create<sa::IPQXTable>(CLSID_Table);
        EXPECT_EQ(made->put_Alias(ComBstr(alias).get()), S_OK);
        EXPECT_EQ(made->put_Name(ComBstr(name).get()), S_OK);
        const auto fields = fieldsOf(made.get());
        for (std::u16string_view fieldName : fieldNames) {
            // The collection takes the general field interface, so the database field is asked for
            // it first. The temporary pointers are released at the end of the statement, and from
            // then on the collection's own reference keeps the field alive.
            EXPECT_EQ(fields->Add(databaseField(alias, fieldName, 4).as<sa::IPQXField>(sa::IPQXField::iid).get()),
                      S_OK);
        }
        return made;
    }
    static ComPtr<sa::IPQXStrings> strings(std::initializer_list<std::u16string_view> texts)
    {
        auto made = create<sa::IPQXStrings>(CLSID_Strings);
        for (std::u16string_view text : texts) {
            EXPECT_EQ(made->Add(ComBstr(text).get()), S_OK);
        }
        return made;
    }
    // Source and target fields are paired by position: the first source name goes with the first
    // target name. The two lists may differ in length; nothing here or in the setters exercised
    // evens them out.
    static ComPtr<sa::IPQXTableLink> link(std::u16string_view source, std::u16string_view target,
                                          std::initializer_list<std::u16string_view> sourceFields,
                                          std::initializer_list<std::u16string_view> targetFields, LONG joinType = 0)
    {
        auto made = create<sa::IPQXTableLink>(CLSID_TableLink);
        EXPECT_EQ(made->put_SourceTableAlias(ComBstr(source).get()), S_OK);
        EXPECT_EQ(made->put_TargetTableAlias(ComBstr(target).get()), S_OK);
        EXPECT_EQ(made->put_JoinType(joinType), S_OK);
        // Each side gets a newly made list, so two links built by this helper do not share their
        // names and changing one leaves the other as it was.
        EXPECT_EQ(made->put_SourceFieldNames(strings(sourceFields).get()), S_OK);
        EXPECT_EQ(made->put_TargetFieldNames(strings(targetFields).get()), S_OK);
        return made;
    }
    static ComPtr<sa::IPQXTables> tablesOf(sa::IPQXDatabase* database)
    {
        ComPtr<sa::IPQXTables> tables;
        EXPECT_EQ(database->get_Tables(tables.put()), S_OK);
        return tables;
    }
    static ComPtr<sa::IPQXTableLinks> linksOf(sa::IPQXDatabase* database)
    {
        ComPtr<sa::IPQXTableLinks> links;
        EXPECT_EQ(database->get_TableLinks(links.put()), S_OK);
        return links;
    }
    template <typename Collection>
    static LONG countOf(Collection* collection)
    {
        // Starts at -1, so a count that could not be read is not mistaken for an empty collection.
        LONG count = -1;
        EXPECT_EQ(collection->get_Count(&count), S_OK);
        return count;
    }
    // Database A (ID, Name) and B (ID, Qty) joined A.ID = B.ID.
    static ComPtr<sa::IPQXDatabase> sampleDatabase()
    {
        auto database = create<sa::IPQXDatabase>(CLSID_Database);
        const auto tables = tablesOf(database.get());
        LONG at = -1;
        // An index of -1 appends. The position reached comes back through the last argument, which
        // must not be null even though the value is not used here.
        EXPECT_EQ(tables->Insert(table(u"A", u"tbA", {u"ID", u"Name"}).get(), -1, &at), S_OK);
        EXPECT_EQ(tables->Insert(table(u"B", u"tbB", {u"ID", u"Qty"}).get(), -1, &at), S_OK);
        EXPECT_EQ(linksOf(database.get())->Insert(link(u"A", u"B", {u"ID"}, {u"ID"}).get(), -1, &at), S_OK);
        return database;
    }
    static std::u16string aliasOf(sa::IPQXTable* item)
    {
        ComBstr alias;
        EXPECT_EQ(item->get_Alias(alias.receive()), S_OK);
        return alias.toU16String();
    }
    // Gives the order of a collection as one string, so that a test can check content and order in
    // one comparison: tables A and B give "A,B", an empty collection gives an empty string.
    static std::u16string aliasesOf(sa::IPQXTables* tables)
    {
        std::u16string joined;
        for (LONG i = 0; i < countOf(tables); ++i) {
            ComPtr<sa::IPQXTable> item;
            EXPECT_EQ(tables->get_Item(i, item.put()), S_OK);
            // The comma is added once there is text before it, so the string starts without one. A
            // table with an empty alias in first place therefore leaves no mark in the result.
            joined += (joined.empty() ? u"" : u",") + aliasOf(item.get());
        }
        return joined;
    }
};

TEST_F(ModelStandInDatabaseTest, NewObjectsStartEmptyWithTheirDefaults)
{
    const auto database = create<sa::IPQXDatabase>(CLSID_Database);
    EXPECT_EQ(countOf(tablesOf(database.get()).get()), 0) << "a new database holds an empty table collection";
    EXPECT_EQ(countOf(linksOf(database.get()).get()), 0);
    EXPECT_EQ(textOf(database.get()), u"tables: (empty) | links: (empty)");

    const auto fresh = create<sa::IPQXTable>(CLSID_Table);
    EXPECT_EQ(aliasOf(fresh.get()), u"");
    ComPtr<sa::IPQXConnectionInfo> info;
    // Having no log-on is not an error: the call succeeds and hands out null, so a caller must
    // test the pointer before using it.
    ASSERT_EQ(fresh->get_ConnectionInfo(info.put()), S_OK);
    EXPECT_FALSE(info) << "a new table has no log-on";
    EXPECT_EQ(countOf(fieldsOf(fresh.get()).get()), 0);
    // The text is the alias, a space and the name in brackets; with both empty the space and the
    // brackets remain.
    EXPECT_EQ(textOf(fresh.get()), u" ()");

    const auto field = create<sa::IPQXDatabaseField>(CLSID_DatabaseField);
    // Starts as the opposite of the expected default, so the getter has to write it.
    VARIANT_BOOL linkField = VARIANT_FALSE;
    ASSERT_EQ(field->get_IsLinkField(&linkField), S_OK);
    EXPECT_EQ(linkField, VARIANT_TRUE) << "a field may be joined on unless told otherwise";
    LONG valueKind = -1;
    ASSERT_EQ(field->get_ValueKind(&valueKind), S_OK);
    EXPECT_EQ(valueKind, 0);
    // Starts with a text so that the null must come from the call. The check is on the pointer
    // itself because a null and an empty BSTR would look the same if just their content were
    // compared.
    ComBstr name(u"stale");
    ASSERT_EQ(field->get_Name(name.receive()), S_OK);
    EXPECT_EQ(name.get(), nullptr) << "a field without a name answers a null name";

    const auto freshLink = create<sa::IPQXTableLink>(CLSID_TableLink);
    LONG joinType = -1;
    ASSERT_EQ(freshLink->get_JoinType(&joinType), S_OK);
    EXPECT_EQ(joinType, 0);
    ComPtr<sa::IPQXStrings> names;
    ASSERT_EQ(freshLink->get_SourceFieldNames(names.put()), S_OK);
    ASSERT_TRUE(names);
    EXPECT_EQ(countOf(names.get()), 0);
    // With both aliases empty the spaces around the arrow and before the bracket meet, hence two
    // after the arrow. With no field pairs the colon and the list after the join type are left
    // out.
    EXPECT_EQ(textOf(freshLink.get()), u" ->  (join 0)");

    EXPECT_EQ(database->get_Tables(nullptr), E_POINTER);
    EXPECT_EQ(database->put_Tables(nullptr), E_POINTER) << "a database never goes without its collections";
    EXPECT_EQ(database->put_TableLinks(nullptr), E_POINTER);
    EXPECT_EQ(freshLink->put_TargetFieldNames(nullptr), E_POINTER);
    EXPECT_EQ(fresh->get_Fields(nullptr), E_POINTER);
    EXPECT_EQ(field->get_IsLinkField(nullptr), E_POINTER);
}

TEST_F(ModelStandInDatabaseTest, ObjectsDescribeWhatTheyHoldOnOneLine)
{
    const auto database = sampleDatabase();
    // Tables are parted by a semicolon, and each link shows its join type followed by its pairs as
    // source=target.
    EXPECT_EQ(textOf(database.get()), u"tables: A (tbA); B (tbB) | links: A -> B (join 0: ID=ID)");
    EXPECT_EQ(textOf(databaseField(u"A", u"Qty", 7).get()), u"A.Qty (value kind 7)");
    EXPECT_EQ(textOf(databaseField(u"", u"Qty", 7).get()), u"Qty (value kind 7)");
    // The source side has two names and the target side one, so the second pair is written with
    // nothing after the equals sign instead of being dropped.
    EXPECT_EQ(textOf(link(u"A", u"B", {u"ID", u"Code"}, {u"ID"}, 3).get()), u"A -> B (join 3: ID=ID, Code=)");
    EXPECT_EQ(textOf(strings({u"x", u"y"}).get()), u"x; y");
    EXPECT_EQ(textOf(fieldsOf(table(u"A", u"tbA", {u"ID"}).get()).get()), u"A.ID (value kind 4)")
        << "the field collection describes database fields by their own text";
}

TEST_F(ModelStandInDatabaseTest, LinksCompareWithoutCaseAndEverythingElseByExactContent)
{
    const auto base = link(u"Orders", u"Items", {u"ID", u"Code"}, {u"OrderID", u"Code"}, 1);
    // A link to compare with the base and whether the two should count as equal; the label names
    // the one respect in which it differs.
    struct Row {
        const char* what;
        ComPtr<sa::IPQXTableLink> other;
        bool equal;
    };
    // Case is ignored in aliases and field names, but direction and order count. Swapping the ends
    // makes another link even though it joins the same fields, and so does listing the same two
    // pairs the other way round.
    const Row rows[] = {
        {"the same", link(u"Orders", u"Items", {u"ID", u"Code"}, {u"OrderID", u"Code"}, 1), true},
        {"aliases and names in other case", link(u"ORDERS", u"items", {u"id", u"CODE"}, {u"orderid", u"code"}, 1),
         true},
        {"other join type", link(u"Orders", u"Items", {u"ID", u"Code"}, {u"OrderID", u"Code"}, 2), false},
        {"ends swapped", link(u"Items", u"Orders", {u"OrderID", u"Code"}, {u"ID", u"Code"}, 1), false},
        {"one pair fewer", link(u"Orders", u"Items", {u"ID"}, {u"OrderID"}, 1), false},
        {"pairs in other order", link(u"Orders", u"Items", {u"Code", u"ID"}, {u"Code", u"OrderID"}, 1), false},
        {"other target field", link(u"Orders", u"Items", {u"ID", u"Code"}, {u"OrderID", u"Kode"}, 1), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Compared in both directions, since equality must not depend on which of the two links is
        // asked.
        EXPECT_EQ(equal(base.get(), row.other.get()), row.equal);
        EXPECT_EQ(equal(row.other.get(), base.get()), row.equal);
    }

    const auto tableA = table(u"A", u"tbA", {u"ID"});
    EXPECT_TRUE(equal(tableA.get(), table(u"A", u"tbA", {u"ID"}).get()));
    EXPECT_FALSE(equal(tableA.get(), table(u"a", u"tbA", {u"ID"}).get())) << "a table's alias is compared exactly";
    EXPECT_FALSE(equal(tableA.get(), table(u"A", u"tbA", {u"ID", u"Name"}).get())) << "fields count";
    EXPECT_FALSE(equal(tableA.get(), table(u"A", u"tbA", {u"id"}).get()));
    // Has the same alias, name and field name as tableA and differs in the field's value kind
    // alone, 7 against 4. A comparison that stopped at field names would take the two for equal.
    const auto otherKind = table(u"A", u"tbA");
    ASSERT_EQ(fieldsOf(otherKind.get())->Add(databaseField(u"A", u"ID", 7).as<sa::IPQXField>(sa::IPQXField::iid).get()),
              S_OK);
    EXPECT_FALSE(equal(tableA.get(), otherKind.get())) << "database fields compare as themselves, not by name only";

    const auto field = databaseField(u"A", u"ID", 4);
    EXPECT_TRUE(equal(field.get(), databaseField(u"A", u"ID", 4).get()));
    EXPECT_FALSE(equal(field.get(), databaseField(u"A", u"ID", 4, false).get())) << "the link-field flag counts";
    EXPECT_FALSE(equal(field.get(), databaseField(u"A", u"ID", 7).get())) << "the value kind counts";
    const auto headed = databaseField(u"A", u"ID", 4);
    ASSERT_EQ(headed->put_HeadingText(ComBstr(u"Number").get()), S_OK);
    EXPECT_FALSE(equal(field.get(), headed.get())) << "the heading counts";

    EXPECT_TRUE(equal(sampleDatabase().get(), sampleDatabase().get()));
    const auto relinked = sampleDatabase();
    // Leaves the tables as they are, so the missing link alone must make the difference.
    ASSERT_EQ(linksOf(relinked.get())->Remove(0), S_OK);
    EXPECT_FALSE(equal(sampleDatabase().get(), relinked.get())) << "links count for a database";
}

TEST_F(ModelStandInDatabaseTest, ADeepCloneHoldsNewObjectsAllTheWayDownAShallowOneSharesThem)
{
    const auto database = sampleDatabase();
    const auto tables = tablesOf(database.get());
    ComPtr<sa::IPQXTable> tableA;
    ASSERT_EQ(tables->get_Item(0, tableA.put()), S_OK);

    const auto deep = cloneOf(database.get(), true);
    ASSERT_TRUE(deep);
    EXPECT_TRUE(equal(deep.get(), database.get()));
    // Identity is checked level by level: the table collection, the table in it, and that table's
    // field collection. Equal content would not be enough, as a clone that shared one of them
    // would also compare equal at this point.
    EXPECT_FALSE(sameObject(tablesOf(deep.get()).get(), tables.get()));
    ComPtr<sa::IPQXTable> deepA;
    ASSERT_EQ(tablesOf(deep.get())->get_Item(0, deepA.put()), S_OK);
    EXPECT_FALSE(sameObject(deepA.get(), tableA.get()));
    EXPECT_FALSE(sameObject(fieldsOf(deepA.get()).get(), fieldsOf(tableA.get()).get()));

    const auto shallow = cloneOf(database.get(), false);
    ASSERT_TRUE(shallow);
    EXPECT_TRUE(sameObject(tablesOf(shallow.get()).get(), tables.get())) << "a shallow clone shares the collections";
    EXPECT_TRUE(sameObject(linksOf(shallow.get()).get(), linksOf(database.get()).get()));

    // Changes the original after cloning. Table A now has three fields. The shallow clone sees the
    // third because it reaches the same table, while the deep clone's table keeps its two.
    ASSERT_EQ(
        fieldsOf(tableA.get())->Add(databaseField(u"A", u"Extra", 11).as<sa::IPQXField>(sa::IPQXField::iid).get()),
        S_OK);
    EXPECT_TRUE(equal(shallow.get(), database.get()));
    EXPECT_FALSE(equal(deep.get(), database.get())) << "a field added to the original is not in the deep clone";
    EXPECT_EQ(countOf(fieldsOf(deepA.get()).get()), 2);

    const auto shallowTable = cloneOf(tableA.get(), false);
    EXPECT_TRUE(sameObject(fieldsOf(shallowTable.get()).get(), fieldsOf(tableA.get()).get()))
        << "a shallow clone of a table shares its fields";

    const auto theLink = link(u"A", u"B", {u"ID"}, {u"ID"});
    const auto deepLink = cloneOf(theLink.get(), true);
    const auto shallowLink = cloneOf(theLink.get(), false);
    ComPtr<sa::IPQXStrings> names;
    ASSERT_EQ(theLink->get_SourceFieldNames(names.put()), S_OK);
    // The same test for links: a name added to the original's source list shows up in the shallow
    // clone, which holds that list too, and not in the deep one.
    ASSERT_EQ(names->Add(ComBstr(u"Code").get()), S_OK);
    EXPECT_TRUE(equal(shallowLink.get(), theLink.get()));
    EXPECT_FALSE(equal(deepLink.get(), theLink.get()));
}

TEST_F(ModelStandInDatabaseTest, CopyToFillsTheTargetItselfAndKeepsItsIdentity)
{
    const auto source = sampleDatabase();
    const auto target = create<sa::IPQXDatabase>(CLSID_Database);
    const sa::IPQXDatabase* const held = target.get();
    // CopyTo writes into an object the caller already has, where Clone makes a new one. Pointers
    // to the target that others hold therefore see the new content.
    ASSERT_EQ(source->CopyTo(target.get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(target.get(), held);
    EXPECT_TRUE(equal(target.get(), source.get()));
    EXPECT_EQ(aliasesOf(tablesOf(target.get()).get()), u"A,B");
    // Taking table A out of the source must leave the target with both, which holds if the deep
    // copy was given a table collection of its own.
    ASSERT_EQ(tablesOf(source.get())->Remove(0), S_OK);
    EXPECT_EQ(aliasesOf(tablesOf(target.get()).get()), u"A,B") << "a deep copy is of the content, not a link";

    const auto tableTarget = table(u"Z", u"tbZ");
    // The source table is a temporary that is released at the end of this statement. The shallow
    // copy shares its field collection, so the one field counted below is there because the target
    // holds its own reference. The alias "Z" must have been overwritten.
    ASSERT_EQ(table(u"A", u"tbA", {u"ID"})->CopyTo(tableTarget.get(), VARIANT_FALSE), S_OK);
    EXPECT_EQ(aliasOf(tableTarget.get()), u"A");
    EXPECT_EQ(countOf(fieldsOf(tableTarget.get()).get()), 1);

    const auto linkTarget = link(u"X", u"Y", {}, {});
    ASSERT_EQ(link(u"A", u"B", {u"ID"}, {u"ID"}, 4)->CopyTo(linkTarget.get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(textOf(linkTarget.get()), u"A -> B (join 4: ID=ID)");

    // Source and target are the same object here, so the copy must not clear the target before it
    // has read the source.
    EXPECT_EQ(source->CopyTo(source.get(), VARIANT_TRUE), S_OK) << "copying onto itself changes nothing";
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

TEST_F(ModelStandInDatabaseTest, LookUpsFindTheFirstMatchWithoutCaseOrMinusOne)
{
    const auto database = create<sa::IPQXDatabase>(CLSID_Database);
    const auto tables = tablesOf(database.get());
    // "Orders" and "ORDERS" differ in case alone and are both accepted: aliases need not be unique
    // in a collection. They land at 0 and 2, which lets the rows below show that the first match
    // wins.
    for (const char16_t* alias : {u"Orders", u"Items", u"ORDERS", u"Straße"}) {
        ASSERT_EQ(tables->Add(table(alias, u"tb").get()), S_OK);
    }
    struct AliasRow {
        const char16_t* alias;
        LONG index;
    };
    // "STRASSE" finds "Straße" at 3 although one has seven letters and the other six, so comparing
    // letter by letter or checking the lengths first would not do. A shortened alias, an empty one
    // and one with a trailing space find nothing, as the whole text must match.
    const AliasRow aliasRows[] = {{u"Orders", 0}, {u"orders", 0}, {u"ITEMS", 1},  {u"STRASSE", 3},
                                  {u"Order", -1}, {u"", -1},      {u"Items ", -1}};
    for (const AliasRow& row : aliasRows) {
        SCOPED_TRACE(utf8(row.alias));
        // -99 is neither a position nor the answer for nothing found. A miss is a successful call
        // that writes -1, so callers have to check the index and not the result code.
        LONG index = -99;
        ASSERT_EQ(tables->FindByAlias(ComBstr(row.alias).get(), &index), S_OK);
        EXPECT_EQ(index, row.index);
    }
    LONG index = -99;
    EXPECT_EQ(tables->FindByAlias(ComBstr(u"x").get(), nullptr), E_POINTER);

    // The table is a temporary and is gone after this line; the field collection stays usable
    // because the pointer holds a reference to it.
    const auto fields = fieldsOf(table(u"A", u"tbA", {u"ID", u"Name", u"NAME"}).get());
    struct NameRow {
        const char16_t* name;
        LONG index;
    };
    for (const NameRow& row : {NameRow{u"id", 0}, NameRow{u"name", 1}, NameRow{u"Nam", -1}, NameRow{u"", -1}}) {
        SCOPED_TRACE(utf8(row.name));
        ASSERT_EQ(fields->FindByName(ComBstr(row.name).get(), LOCALE_NEUTRAL, &index), S_OK);
        EXPECT_EQ(index, row.index);
    }

    const auto links = linksOf(database.get());
    ASSERT_EQ(links->Add(link(u"Orders", u"Items", {u"ID"}, {u"OrderID"}).get()), S_OK);
    // No table in the database has the alias "Goods", yet the link is accepted: adding a link does
    // not check its ends against the tables.
    ASSERT_EQ(links->Add(link(u"Items", u"Goods", {u"Code"}, {u"Code"}).get()), S_OK);
    struct PairRow {
        const char16_t* source;
        const char16_t* target;
        LONG index;
    };
    // Both ends must match, and in the stored direction: "Items" to "Orders" finds nothing
    // although "Orders" to "Items" is there, and so does a pair whose two ends come from different
    // links.
    const PairRow pairRows[] = {
        {u"Orders", u"Items", 0},  {u"ORDERS", u"items", 0},  {u"items", u"GOODS", 1},
        {u"Items", u"Orders", -1}, {u"Orders", u"Goods", -1}, {u"", u"", -1},
    };
    for (const PairRow& row : pairRows) {
        SCOPED_TRACE(utf8(row.source) + " -> " + utf8(row.target));
        ASSERT_EQ(links->FindByAliases(ComBstr(row.source).get(), ComBstr(row.target).get(), &index), S_OK);
        EXPECT_EQ(index, row.index) << "a link is found by its ends in order only";
    }

    ComPtr<sa::IPQXTable> first;
    ASSERT_EQ(tables->get_Item(0, first.put()), S_OK);
    // Renames the table at index 0 while it is in the collection. The search for "orders" then
    // passes it over and stops at "ORDERS" at 2. An index built when the tables were added would
    // still answer 0.
    ASSERT_EQ(first->put_Alias(ComBstr(u"Renamed").get()), S_OK);
    ASSERT_EQ(tables->FindByAlias(ComBstr(u"orders").get(), &index), S_OK);
    EXPECT_EQ(index, 2) << "the look-up reads the tables' aliases now";
}

TEST_F(ModelStandInDatabaseTest, InsertPutsTheItemItselfWhereAskedAndRemoveTakesItOut)
{
    const auto tables = create<sa::IPQXTables>(CLSID_Tables);
    // One insertion: the alias of the new table, the index asked for, the result, the position
    // reported, and the order of the whole collection afterwards.
    struct Step {
        const char16_t* alias;
        LONG index;
        HRESULT result;
        LONG landed;
        const char16_t* after;
    };
    // The rows run on one collection, so each starts from the order the row before it left and
    // cannot be moved alone. An index equal to the count is allowed and appends, as with E at 4
    // among four tables. F at 6 among five lies beyond that and is refused. A refused insertion
    // reports -1 and changes nothing.
    const Step steps[] = {
        {u"A", -1, S_OK, 0, u"A"},
        {u"B", -1, S_OK, 1, u"A,B"},
        {u"C", 0, S_OK, 0, u"C,A,B"},
        {u"D", 2, S_OK, 2, u"C,A,D,B"},
        {u"E", 4, S_OK, 4, u"C,A,D,B,E"},
        {u"F", 6, DISP_E_BADINDEX, -1, u"C,A,D,B,E"},
        {u"G", -2, DISP_E_BADINDEX, -1, u"C,A,D,B,E"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(utf8(step.alias));
        const auto item = table(step.alias, u"tb");
        LONG landed = -99;
        EXPECT_EQ(tables->Insert(item.get(), step.index, &landed), step.result);
        EXPECT_EQ(landed, step.landed);
        EXPECT_EQ(aliasesOf(tables.get()), step.after);
        // After a refusal the reported position is -1, which cannot be used to fetch the table, so
        // this check is left out for those rows.
        if (SUCCEEDED(step.result)) {
            ComPtr<sa::IPQXTable> held;
            ASSERT_EQ(tables->get_Item(landed, held.put()), S_OK);
            EXPECT_TRUE(sameObject(held.get(), item.get())) << "the collection holds the table given";
        }
    }
    LONG landed = -99;
    EXPECT_EQ(tables->Insert(nullptr, -1, &landed), E_POINTER);
    // The position pointer is required even for appending. The refused table must not have gone in
    // either: the order checked after the next removal has no X in it.
    EXPECT_EQ(tables->Insert(table(u"X", u"tb").get(), -1, nullptr), E_POINTER);

    // Removing closes the gap and later tables move down by one: from C,A,D,B,E index 1 takes out
    // A. E, which was at 4, is then at 3 and goes next.
    ASSERT_EQ(tables->Remove(1), S_OK);
    EXPECT_EQ(aliasesOf(tables.get()), u"C,D,B,E");
    ASSERT_EQ(tables->Remove(3), S_OK);
    EXPECT_EQ(aliasesOf(tables.get()), u"C,D,B");
    // Three tables are left, so 3 is the first index past the end. For Remove and get_Item -1 is a
    // bad index as well; it stands for the end just when inserting.
    for (const LONG bad : {-1L, 3L, 100L}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(tables->Remove(bad), DISP_E_BADINDEX);
        ComPtr<sa::IPQXTable> item;
        EXPECT_EQ(tables->get_Item(bad, item.put()), DISP_E_BADINDEX);
        EXPECT_FALSE(item);
    }
    EXPECT_EQ(aliasesOf(tables.get()), u"C,D,B");

    // Link collections follow the same rules and can be made without a database. Inserting at 0
    // puts the second link in front, and with two links an index of 3 is refused.
    const auto links = create<sa::IPQXTableLinks>(CLSID_TableLinks);
    ASSERT_EQ(links->Insert(link(u"A", u"B", {}, {}).get(), -1, &landed), S_OK);
    ASSERT_EQ(links->Insert(link(u"C", u"D", {}, {}).get(), 0, &landed), S_OK);
    EXPECT_EQ(landed, 0);
    EXPECT_EQ(textOf(links.get()), u"C -> D (join 0); A -> B (join 0)");
    EXPECT_EQ(links->Insert(link(u"E", u"F", {}, {}).get(), 3, &landed), DISP_E_BADINDEX);
    EXPECT_EQ(links->Remove(2), DISP_E_BADINDEX);
    ASSERT_EQ(links->Remove(0), S_OK);
    EXPECT_EQ(textOf(links.get()), u"A -> B (join 0)");

    // With one string in the list 1 is already past the end. After the two refusals the valid
    // index still answers its text.
    const auto names = strings({u"ID"});
    ComBstr text;
    EXPECT_EQ(names->get_Item(1, text.receive()), DISP_E_BADINDEX);
    EXPECT_EQ(names->get_Item(-1, text.receive()), DISP_E_BADINDEX);
    ASSERT_EQ(names->get_Item(0, text.receive()), S_OK);
    EXPECT_EQ(text.view(), u"ID");
}

TEST_F(ModelStandInDatabaseTest, AParameterizedTableAnswersTheTwoFurtherInterfacesAndItsClonesDoToo)
{
    const auto plain = table(u"P", u"spOrders");
    // Declared as plain IUnknown because it is used merely to see whether an interface is
    // answered, first for one and then for the other.
    ComPtr<IUnknown> face;
    EXPECT_EQ(plain->QueryInterface(sa::IPQXParameterTable::iid, face.putVoid()), E_NOINTERFACE);
    EXPECT_FALSE(face);
    EXPECT_EQ(plain->QueryInterface(sa::IPQXCommandTable::iid, face.putVoid()), E_NOINTERFACE);

    // The flag is reached through an interface of its own, ITableSetup, which a table answers
    // whether or not it is parameterized. This is the way to switch on a table that does not yet
    // offer the further interfaces.
    const auto setup = plain.as<ITableSetup>(ITableSetup::iid);
    ASSERT_TRUE(setup);
    EXPECT_TRUE(equal(plain.get(), table(u"P", u"spOrders").get())) << "not yet: the flag is off on both";
    setup->setParameterized(true);
    // Alias, name and fields are still the same on both sides, so the flag itself takes part in
    // the comparison.
    EXPECT_FALSE(equal(plain.get(), table(u"P", u"spOrders").get())) << "a parameterized table is another table";

    const auto parameters = plain.as<sa::IPQXParameterTable>(sa::IPQXParameterTable::iid);
    ASSERT_TRUE(parameters);
    const auto command = plain.as<sa::IPQXCommandTable>(sa::IPQXCommandTable::iid);
    ASSERT_TRUE(command);
    EXPECT_TRUE(sameObject(parameters.get(), plain.get())) << "the further interfaces are the table's own";
    EXPECT_TRUE(sameObject(command.get(), plain.get()));
    EXPECT_TRUE(parameters.as<sa::IPQXTable>(sa::IPQXTable::iid)) << "the way back to the table";

    ComPtr<sa::IPQXFields> parameterFields;
    ASSERT_EQ(parameters->get_ParameterFields(parameterFields.put()), S_OK);
    ASSERT_TRUE(parameterFields);
    const auto parameter = create<sa::IPQXParameterField>(CLSID_ParameterField);
    ASSERT_EQ(parameter->put_Name(ComBstr(u"{?From}").get()), S_OK);
    ASSERT_EQ(parameterFields->Add(parameter.as<sa::IPQXField>(sa::IPQXField::iid).get()), S_OK);
    EXPECT_EQ(parameters->get_ParameterFields(nullptr), E_POINTER);

    // Despite its name the variable receives the parameter field collection, not a number, hence
    // the check for VT_DISPATCH.
    ComVariant count;
    ASSERT_EQ(callByName(parameters.get(), u"ParameterFields", DISPATCH_PROPERTYGET, {}, &count), S_OK)
        << "late-bound through the further interface";
    ASSERT_EQ(count.type(), VT_DISPATCH);

    // Cloned while the flag is on and one parameter field is held. A deep clone must carry over
    // both, with the field in a collection of its own.
    const auto clone = cloneOf(plain.get(), true);
    const auto clonedParameters = clone.as<sa::IPQXParameterTable>(sa::IPQXParameterTable::iid);
    ASSERT_TRUE(clonedParameters) << "a clone of a parameterized table is one too";
    ComPtr<sa::IPQXFields> clonedFields;
    ASSERT_EQ(clonedParameters->get_ParameterFields(clonedFields.put()), S_OK);
    EXPECT_EQ(countOf(clonedFields.get()), 1);
    EXPECT_FALSE(sameObject(clonedFields.get(), parameterFields.get()));
    EXPECT_TRUE(equal(clone.get(), plain.get()));

    // Switching the flag off takes the further interfaces away from this table again. The clone
    // made before still answers them, so the flag belongs to each table and is not shared through
    // cloning.
    setup->setParameterized(false);
    EXPECT_EQ(plain->QueryInterface(sa::IPQXCommandTable::iid, face.putVoid()), E_NOINTERFACE);
    EXPECT_TRUE(clone.as<sa::IPQXCommandTable>(sa::IPQXCommandTable::iid)) << "the clone keeps its own flag";
}

TEST_F(ModelStandInDatabaseTest, EveryFieldClassAnswersItsValueKindThroughTheFieldInterface)
{
    const auto model = create<sa::IPQXModelField>(CLSID_Field);
    ASSERT_EQ(model->put_ValueKind(11), S_OK);
    const auto parameter = create<sa::IPQXParameterField>(CLSID_ParameterField);
    ASSERT_EQ(parameter->put_ValueKind(9), S_OK);
    const auto database = databaseField(u"A", u"ID", 4);
    // A field of one of the three classes, seen through the interface they have in common, and the
    // value kind it was given through its own.
    struct Row {
        const char* what;
        ComPtr<sa::IPQXField> field;
        LONG valueKind;
    };
    // Each class gets a different kind, so an answer that came from a fixed value or from the
    // wrong object would not pass in all three rows.
    const Row rows[] = {
        {"model field", model.as<sa::IPQXField>(sa::IPQXField::iid), 11},
        {"parameter field", parameter.as<sa::IPQXField>(sa::IPQXField::iid), 9},
        {"database field", database.as<sa::IPQXField>(sa::IPQXField::iid), 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(row.field);
        LONG valueKind = -1;
        ASSERT_EQ(row.field->get_ValueKind(&valueKind), S_OK);
        EXPECT_EQ(valueKind, row.valueKind);
        EXPECT_EQ(row.field->get_ValueKind(nullptr), E_POINTER);
        ComPtr<sa::IPQXField> clone;
        ASSERT_EQ(row.field->Clone(VARIANT_TRUE, clone.put()), S_OK);
        // Set back to -1, because the variable still holds the right answer from the original and
        // a getter that wrote nothing would pass unnoticed.
        valueKind = -1;
        ASSERT_EQ(clone->get_ValueKind(&valueKind), S_OK);
        EXPECT_EQ(valueKind, row.valueKind) << "a clone keeps the value kind";
    }
    // Nothing but the value kind was set on the first model field, so against a new one the kind
    // alone can make them unequal. The same holds for the two parameter fields below.
    const auto otherKind = create<sa::IPQXModelField>(CLSID_Field);
    EXPECT_FALSE(equal(model.get(), otherKind.get())) << "the value kind counts for a model field";
    const auto otherParameter = create<sa::IPQXParameterField>(CLSID_ParameterField);
    EXPECT_FALSE(equal(parameter.get(), otherParameter.get())) << "and for a parameter field";
}

TEST_F(ModelStandInDatabaseTest, LateBoundClientsReachTheMembersByName)
{
    const auto database = create<sa::IPQXDatabase>(CLSID_Database);
    ComVariant tables;
    ASSERT_EQ(callByName(database.get(), u"Tables", DISPATCH_PROPERTYGET, {}, &tables), S_OK);
    ASSERT_EQ(tables.type(), VT_DISPATCH);
    ComVariant landed;
    // Insert is given its two inputs in the order they are declared; the position, its last
    // parameter, comes back as the result of the late-bound call.
    ASSERT_EQ(callByName(tables.get().pdispVal, u"Insert", DISPATCH_METHOD,
                         {testsupport::variantOf(table(u"A", u"tbA").get()), ComVariant(-1)}, &landed),
              S_OK);
    EXPECT_EQ(landed.get().lVal, 0);
    ComVariant found;
    ASSERT_EQ(callByName(tables.get().pdispVal, u"FindByAlias", DISPATCH_METHOD, {ComVariant(u"a")}, &found), S_OK);
    EXPECT_EQ(found.get().lVal, 0);
    // There is one table, so index 4 is bad, and the member's own error code reaches the
    // late-bound caller as it is.
    EXPECT_EQ(callByName(tables.get().pdispVal, u"Remove", DISPATCH_METHOD, {ComVariant(4)}), DISP_E_BADINDEX);

    const auto field = create<sa::IPQXDatabaseField>(CLSID_DatabaseField);
    // A new field has this flag on, and the variable below starts as true, so reading false shows
    // that the late-bound value was converted and stored.
    ASSERT_EQ(callByName(field.get(), u"IsLinkField", DISPATCH_PROPERTYPUT, {ComVariant(false)}), S_OK);
    VARIANT_BOOL linkField = VARIANT_TRUE;
    ASSERT_EQ(field->get_IsLinkField(&linkField), S_OK);
    EXPECT_EQ(linkField, VARIANT_FALSE);
    ASSERT_EQ(callByName(field.get(), u"HeadingText", DISPATCH_PROPERTYPUT, {ComVariant(u"Qty")}), S_OK);

    const auto theLink = create<sa::IPQXTableLink>(CLSID_TableLink);
    ASSERT_EQ(callByName(theLink.get(), u"JoinType", DISPATCH_PROPERTYPUT, {ComVariant(3)}), S_OK);
    ComVariant names;
    ASSERT_EQ(callByName(theLink.get(), u"SourceFieldNames", DISPATCH_PROPERTYGET, {}, &names), S_OK);
    // The list fetched late-bound is the link's own: the name added to it appears in the link's
    // text, with nothing after the equals sign because the target list is still empty.
    ASSERT_EQ(callByName(names.get().pdispVal, u"Add", DISPATCH_METHOD, {ComVariant(u"ID")}), S_OK);
    EXPECT_EQ(textOf(theLink.get()), u" ->  (join 3: ID=)");
}

// Adds an XML document to the database fixture. It is a second base class, so the tests can call
// save, parse and load directly; save and parse fill the document and load reads an object back
// from it.
class ModelStandInDatabaseXmlTest : public ModelStandInDatabaseTest,
                                    protected platform::reportserver::test::ModelXmlDocument {
protected:
    // The base fixture is set up first and the document made afterwards, so the document can use
    // whatever the base has prepared.
    void SetUp() override
    {
        ModelStandInDatabaseTest::SetUp();
        newDocument();
    }
    // The reverse of SetUp: the document is dropped while the base fixture is still in place, so
    // it does not outlive it.
    void TearDown() override
    {
        dropDocument();
        ModelStandInDatabaseTest::TearDown();
    }
};

TEST_F(ModelStandInDatabaseXmlTest, AWholeDatabaseReadsBackEqualWithItsTablesFieldsAndLinks)
{
    const auto database = sampleDatabase();
    ComPtr<sa::IPQXTable> tableB;
    ASSERT_EQ(tablesOf(database.get())->get_Item(1, tableB.put()), S_OK);
    const auto info = create<sa::IPQXConnectionInfo>(CLSID_ConnectionInfo);
    // Gives table B a log-on while A has none, so the round trip covers both a log-on that is set
    // and one that is missing.
    ASSERT_EQ(info->put_ServerName(ComBstr(u"timbangan01").get()), S_OK);
    ASSERT_EQ(tableB->put_ConnectionInfo(info.get()), S_OK);
    tableB.as<ITableSetup>(ITableSetup::iid)->setParameterized(true);
    // This field is written with its link flag off, which differs from the default. If the flag
    // were lost on the way, the field would read back as true and the databases would no longer be
    // equal.
    ASSERT_EQ(
        fieldsOf(tableB.get())->Add(databaseField(u"B", u"Flag", 8, false).as<sa::IPQXField>(sa::IPQXField::iid).get()),
        S_OK);
    // The second pair has an empty source name. It must be written and read as an item, since
    // leaving it out would shorten the source list to one name and make the links unequal.
    ASSERT_EQ(linksOf(database.get())->Add(link(u"B", u"A", {u"ID", u""}, {u"ID", u"Name"}, 2).get()), S_OK);

    const std::u16string xml = save(database.get());
    // The type attribute carries the ProgID of the object's class. Fields are stored as plain
    // items, so this attribute is what tells a database field from another kind when they are read
    // back.
    EXPECT_NE(xml.find(u"<Tables xsi:type=\"ReportServer.Tables\""), std::u16string::npos);
    EXPECT_NE(xml.find(u"<Item xsi:type=\"ReportServer.DatabaseField\""), std::u16string::npos);
    EXPECT_NE(xml.find(u"<IsLinkField>false</IsLinkField>"), std::u16string::npos);

    const auto read = create<sa::IPQXDatabase>(CLSID_Database);
    // Reads from the document that save has just filled, into a new and empty database, so
    // whatever compares equal below must have come through the XML.
    ASSERT_EQ(load(read.get()), S_OK);
    EXPECT_TRUE(equal(read.get(), database.get())) << utf8(textOf(read.get()));
    ComPtr<sa::IPQXTable> readB;
    ASSERT_EQ(tablesOf(read.get())->get_Item(1, readB.put()), S_OK);
    EXPECT_TRUE(readB.as<sa::IPQXParameterTable>(sa::IPQXParameterTable::iid)) << "the flag is read back";
    EXPECT_EQ(textOf(linksOf(read.get()).get()), u"A -> B (join 0: ID=ID); B -> A (join 2: ID=ID, =Name)")
        << "an empty field name is an item of its own";
}

TEST_F(ModelStandInDatabaseXmlTest, MissingCollectionsReadAsEmptyOnesAndAFailedReadChangesNothing)
{
    parse(u"<Saved><Alias>A</Alias></Saved>");
    // Starts with another alias and one field, so the test can tell replacing from merging: the
    // alias becomes A, and the old field must be gone although the XML does not mention fields.
    const auto read = table(u"Old", u"tbOld", {u"ID"});
    ASSERT_EQ(load(read.get()), S_OK);
    EXPECT_EQ(aliasOf(read.get()), u"A");
    const auto fields = fieldsOf(read.get());
    ASSERT_TRUE(fields) << "a table never goes without its field collection";
    EXPECT_EQ(countOf(fields.get()), 0);

    // With nothing saved at all, reading still succeeds, and the link's name list and the
    // database's tables must be there as objects and not as null.
    parse(u"<Saved/>");
    const auto theLink = create<sa::IPQXTableLink>(CLSID_TableLink);
    ASSERT_EQ(load(theLink.get()), S_OK);
    ComPtr<sa::IPQXStrings> names;
    ASSERT_EQ(theLink->get_TargetFieldNames(names.put()), S_OK);
    EXPECT_TRUE(names);
    const auto database = create<sa::IPQXDatabase>(CLSID_Database);
    ASSERT_EQ(load(database.get()), S_OK);
    EXPECT_TRUE(tablesOf(database.get()));

    // The element has the right name, but its type names the link collection. That class exists
    // and can be made; what it lacks is the interface of a table collection, hence the error
    // expected below.
    parse(u"<Saved><Tables xsi:type=\"ReportServer.TableLinks\"/></Saved>");
    // Starts with content, so the last check can show that the failed read left it alone. For that
    // the new values must be read completely before the first of the old ones is replaced.
    const auto kept = sampleDatabase();
    EXPECT_EQ(load(kept.get()), E_NOINTERFACE) << "a collection of the wrong kind";
    EXPECT_EQ(aliasesOf(tablesOf(kept.get()).get()), u"A,B");
}

}  // namespace

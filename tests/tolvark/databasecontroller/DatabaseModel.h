// Report database models as a client builds them for the database controller, and their contents
// read back as short texts: tables of typed fields, links between them, a database holding both.
// Shared by the controller's tests, the `database` client scenario and the controller's benchmark,
// so all three speak of "A,B" and "A-B" the same way. Every object is made by CLSID, so the
// process must be able to create the report server's model classes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/StringsInterfaces.h"
#include "platform/reportserver/models/TableLinksInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"

namespace databasemodel {

using platform::com::ComBstr;
using platform::com::ComPtr;

// Value kinds the tests give fields; only equality between them matters to the controller.
inline constexpr LONG wholeNumber = 7;
inline constexpr LONG realNumber = 8;
inline constexpr LONG text = 11;

// The defaults let a caller give just a name: {u"ID"} is a whole-number field that may be linked.
struct FieldLayout {
    std::u16string name;
    LONG valueKind = wholeNumber;
    bool linkField = true;
};

// The HRESULT is not passed on. CoCreateInstance sets the pointer to null when it fails, so a
// class that cannot be created shows up as an empty ComPtr, which callers must test before use.
template <typename I>
ComPtr<I> make(REFCLSID clsid)
{
    ComPtr<I> object;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.putVoid());
    return object;
}

inline std::string utf8(BSTR text)
{
    return ComBstr(text).toUtf8();
}

// Gives an empty pointer when the field class cannot be created. The heading is set to the same
// text as the name.
inline ComPtr<sa::IPQXDatabaseField> newField(std::u16string_view tableAlias, const FieldLayout& layout)
{
    ComPtr<sa::IPQXDatabaseField> field = make<sa::IPQXDatabaseField>(CLSID_DatabaseField);
    if (field) {
        field->put_Name(ComBstr(layout.name).get());
        field->put_ValueKind(layout.valueKind);
        field->put_TableAlias(ComBstr(tableAlias).get());
        field->put_HeadingText(ComBstr(layout.name).get());
        // A VARIANT_BOOL is true as -1, not 1, so the bool is translated rather than passed
        // through.
        field->put_IsLinkField(layout.linkField ? VARIANT_TRUE : VARIANT_FALSE);
    }
    return field;
}

// A table whose alias is also its name unless a name (perhaps empty) is given.
inline ComPtr<sa::IPQXTable> newTable(std::u16string_view alias, const std::vector<FieldLayout>& fields,
                                      const std::optional<std::u16string>& name = std::nullopt)
{
    ComPtr<sa::IPQXTable> table = make<sa::IPQXTable>(CLSID_Table);
    if (!table) {
        return table;
    }
    table->put_Alias(ComBstr(alias).get());
    // What counts is whether a name was given, not whether it has text: nullopt falls back to the
    // alias, while an empty string is stored as an empty name.
    table->put_Name(ComBstr(name ? std::u16string_view(*name) : alias).get());
    ComPtr<sa::IPQXFields> held;
    // The fields go into the collection that the table hands out, and nothing puts that collection
    // back. This relies on get_Fields returning the table's own collection rather than a copy.
    if (SUCCEEDED(table->get_Fields(held.put())) && held) {
        for (const FieldLayout& layout : fields) {
            const ComPtr<sa::IPQXDatabaseField> field = newField(alias, layout);
            held->Add(field.get());
        }
    }
    return table;
}

// An empty list gives an empty collection, not a null one; a null result means the class could not
// be created.
inline ComPtr<sa::IPQXStrings> newStrings(const std::vector<std::u16string>& texts)
{
    ComPtr<sa::IPQXStrings> strings = make<sa::IPQXStrings>(CLSID_Strings);
    for (const std::u16string& item : texts) {
        if (strings) {
            strings->Add(ComBstr(item).get());
        }
    }
    return strings;
}

// The two field lists pair up by position, sourceFields[0] with targetFields[0] and so on. Nothing
// here checks that they are equally long or that the aliases belong to real tables.
inline ComPtr<sa::IPQXTableLink> newLink(std::u16string_view source, std::u16string_view target,
                                         const std::vector<std::u16string>& sourceFields,
                                         const std::vector<std::u16string>& targetFields, LONG joinType = 0)
{
    ComPtr<sa::IPQXTableLink> link = make<sa::IPQXTableLink>(CLSID_TableLink);
    if (link) {
        link->put_SourceTableAlias(ComBstr(source).get());
        link->put_TargetTableAlias(ComBstr(target).get());
        link->put_JoinType(joinType);
        // The new collection is a temporary whose reference goes at the end of the statement, so
        // it lives on only through the reference the link takes.
        link->put_SourceFieldNames(newStrings(sourceFields).get());
        link->put_TargetFieldNames(newStrings(targetFields).get());
    }
    return link;
}

// No links give an empty collection, so newDatabase hands the database a collection even when its
// caller names no links.
inline ComPtr<sa::IPQXTableLinks> newLinks(const std::vector<ComPtr<sa::IPQXTableLink>>& links)
{
    ComPtr<sa::IPQXTableLinks> all = make<sa::IPQXTableLinks>(CLSID_TableLinks);
    for (const ComPtr<sa::IPQXTableLink>& link : links) {
        if (all) {
            all->Add(link.get());
        }
    }
    return all;
}

// The tables keep the order of the list, and that order gives the indexes tableAt takes: the first
// table is at 0. Links name their tables by alias, so they are not tied to the table objects
// passed here.
inline ComPtr<sa::IPQXDatabase> newDatabase(const std::vector<ComPtr<sa::IPQXTable>>& tables,
                                            const std::vector<ComPtr<sa::IPQXTableLink>>& links = {})
{
    ComPtr<sa::IPQXDatabase> database = make<sa::IPQXDatabase>(CLSID_Database);
    if (!database) {
        return database;
    }
    ComPtr<sa::IPQXTables> held = make<sa::IPQXTables>(CLSID_Tables);
    for (const ComPtr<sa::IPQXTable>& table : tables) {
        if (held) {
            held->Add(table.get());
        }
    }
    database->put_Tables(held.get());
    database->put_TableLinks(newLinks(links).get());
    return database;
}

// An empty list gives "", and {"A", "B"} gives "A,B".
inline std::string joinedTexts(const std::vector<std::string>& items, char separator = ',')
{
    std::string all;
    for (const std::string& item : items) {
        if (!all.empty()) {
            all += separator;
        }
        all += item;
    }
    return all;
}

// A null table and a failed read both give "?", which keeps them apart from a table whose alias is
// really empty.
inline std::string aliasOf(sa::IPQXTable* table)
{
    ComBstr alias;
    return table != nullptr && SUCCEEDED(table->get_Alias(alias.receive())) ? alias.toUtf8() : "?";
}

inline std::string nameOf(sa::IPQXTable* table)
{
    ComBstr name;
    return table != nullptr && SUCCEEDED(table->get_Name(name.receive())) ? name.toUtf8() : "?";
}

// A null collection and one whose count cannot be read give an empty list, the same as a
// collection without items.
inline std::vector<std::string> stringsOf(sa::IPQXStrings* strings)
{
    std::vector<std::string> texts;
    LONG count = 0;
    if (strings == nullptr || FAILED(strings->get_Count(&count))) {
        return texts;
    }
    for (LONG i = 0; i < count; ++i) {
        ComBstr item;
        strings->get_Item(i, item.receive());
        // Each index adds an entry whatever get_Item returned, so positions match the
        // collection's; linkDetail needs that to pair source and target fields.
        texts.push_back(item.toUtf8());
    }
    return texts;
}

// "A-B" for a link from A to B.
inline std::string linkText(sa::IPQXTableLink* link)
{
    if (link == nullptr) {
        return "?";
    }
    ComBstr source;
    ComBstr target;
    link->get_SourceTableAlias(source.receive());
    link->get_TargetTableAlias(target.receive());
    return source.toUtf8() + "-" + target.toUtf8();
}

// "A-B(ID=ID;Qty=Qty)/j0": the aliases, the field pairs and the join type.
inline std::string linkDetail(sa::IPQXTableLink* link)
{
    if (link == nullptr) {
        return "?";
    }
    ComPtr<sa::IPQXStrings> sources;
    ComPtr<sa::IPQXStrings> targets;
    // A join type that cannot be read leaves this start value in place, and the text then ends in
    // "/j-99".
    LONG joinType = -99;
    link->get_SourceFieldNames(sources.put());
    link->get_TargetFieldNames(targets.put());
    link->get_JoinType(&joinType);
    const std::vector<std::string> from = stringsOf(sources.get());
    const std::vector<std::string> to = stringsOf(targets.get());
    std::vector<std::string> pairs;
    // Runs to the end of the longer list and leaves the missing side blank, so unequal lists stay
    // visible: {ID, Qty} against {ID} gives "ID=ID;Qty=".
    for (std::size_t i = 0; i < from.size() || i < to.size(); ++i) {
        pairs.push_back((i < from.size() ? from[i] : "") + "=" + (i < to.size() ? to[i] : ""));
    }
    return linkText(link) + "(" + joinedTexts(pairs, ';') + ")/j" + std::to_string(joinType);
}

// A null database gives an empty pointer, so callers need just one test before using the
// collection.
inline ComPtr<sa::IPQXTables> tablesOf(sa::IPQXDatabase* database)
{
    ComPtr<sa::IPQXTables> tables;
    if (database != nullptr) {
        database->get_Tables(tables.put());
    }
    return tables;
}

inline ComPtr<sa::IPQXTableLinks> linksOf(sa::IPQXDatabase* database)
{
    ComPtr<sa::IPQXTableLinks> links;
    if (database != nullptr) {
        database->get_TableLinks(links.put());
    }
    return links;
}

// The aliases of the database's tables in order, "A,B"; "" for none or no database.
inline std::string tableAliases(sa::IPQXDatabase* database)
{
    std::vector<std::string> aliases;
    const ComPtr<sa::IPQXTables> tables = tablesOf(database);
    LONG count = 0;
    if (tables && SUCCEEDED(tables->get_Count(&count))) {
        for (LONG i = 0; i < count; ++i) {
            ComPtr<sa::IPQXTable> table;
            // A fresh pointer in each round: when get_Item hands over nothing it stays empty and
            // aliasOf writes "?", so the text still has one entry for each index.
            tables->get_Item(i, table.put());
            aliases.push_back(aliasOf(table.get()));
        }
    }
    return joinedTexts(aliases);
}

// The database's links in order, "A-B,B-C"; with detail, each with its pairs and join type.
inline std::string linkTexts(sa::IPQXDatabase* database, bool detail = false)
{
    std::vector<std::string> texts;
    const ComPtr<sa::IPQXTableLinks> links = linksOf(database);
    LONG count = 0;
    if (links && SUCCEEDED(links->get_Count(&count))) {
        for (LONG i = 0; i < count; ++i) {
            ComPtr<sa::IPQXTableLink> link;
            links->get_Item(i, link.put());
            // linkText and linkDetail both write "?" for a null link, so an item that could not be
            // fetched keeps its place in the list.
            texts.push_back(detail ? linkDetail(link.get()) : linkText(link.get()));
        }
    }
    return joinedTexts(texts);
}

// The index counts from 0 and goes to get_Item unchecked. The result is empty for a null database
// or when get_Item hands over nothing.
inline ComPtr<sa::IPQXTable> tableAt(sa::IPQXDatabase* database, LONG index)
{
    ComPtr<sa::IPQXTable> table;
    if (const ComPtr<sa::IPQXTables> tables = tablesOf(database)) {
        tables->get_Item(index, table.put());
    }
    return table;
}

// The collection hands out plain fields, so the database field is asked for in a second step. The
// result is empty when the table is null, has no collection or no such item, or when the item is
// not a database field.
inline ComPtr<sa::IPQXDatabaseField> fieldOf(sa::IPQXTable* table, LONG index)
{
    ComPtr<sa::IPQXFields> fields;
    ComPtr<sa::IPQXField> field;
    if (table != nullptr && SUCCEEDED(table->get_Fields(fields.put())) && fields) {
        fields->get_Item(index, field.put());
    }
    ComPtr<sa::IPQXDatabaseField> databaseField;
    if (field) {
        field->QueryInterface(sa::IPQXDatabaseField::iid, databaseField.putVoid());
    }
    return databaseField;
}

}  // namespace databasemodel

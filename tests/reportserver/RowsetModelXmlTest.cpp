// A rowset's SaveToXML as a client's export uses it: the fetched records written to a path or to a
// stream, the window of rows and columns, the special fields' columns left out unless asked, and
// bad arguments refused with nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Stream.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "tests/reportserver/RowsetModelSupport.h"

namespace platform::reportserver::test {
namespace {

using com::ComBstr;
using com::ComPtr;
using com::ComVariant;

// A rowset of three fields (the middle one special) in batches of two records: rows 0..4 hold
// (10r, 10r + 1, 10r + 2).
class RowsetModelXmlTest : public ModelStandInFixture {
protected:
    void SetUp() override
    {
        ModelStandInFixture::SetUp();
        rowset_ = create<sa::IPQXRowset>(CLSID_Rowset);
        const auto metaData = create<sa::IPQXRowsetMetaData>(CLSID_RowsetMetaData);
        ComPtr<sa::IPQXFields> fields;
        // This is the metadata's own list, so the fields added below become its columns without
        // being put back.
        ASSERT_EQ(metaData->get_Fields(fields.put()), S_OK);
        // The order of the adds is the order of the columns and matches the values in each record:
        // Berat takes the value 10r, Kunci 10r + 1, and the third field 10r + 2.
        addField(fields.get(), create<sa::IPQXModelField>(CLSID_Field), u"Berat");
        addField(fields.get(), create<sa::IPQXSpecialField>(CLSID_SpecialField), u"Kunci");
        addField(fields.get(), create<sa::IPQXModelField>(CLSID_Field), u"Truk & <Sopir>");
        ASSERT_EQ(rowset_->put_MetaData(metaData.get()), S_OK);
        ASSERT_EQ(rowset_->put_BatchSize(2), S_OK);
        // The total agrees with the batches added below, 2 + 2 + 1 records. Each batch's first key
        // is one more than the number of rows before it: 1, 3 and 5.
        ASSERT_EQ(rowset_->put_TotalRecordCount(5), S_OK);
        ComPtr<sa::IPQXRecordBatches> batches;
        ASSERT_EQ(rowset_->get_Batches(batches.put()), S_OK);
        ASSERT_EQ(batches->Add(batchOf(1, {{0, 1, 2}, {10, 11, 12}}).get()), S_OK);
        ASSERT_EQ(batches->Add(batchOf(3, {{20, 21, 22}, {30, 31, 32}}).get()), S_OK);
        ASSERT_EQ(batches->Add(batchOf(5, {{40, 41, 42}}).get()), S_OK);
    }
    // The rowset is released before the base fixture is torn down; in the other order its last
    // release would come after whatever the base undoes.
    void TearDown() override
    {
        rowset_ = nullptr;
        ModelStandInFixture::TearDown();
    }

    // A template because plain and special fields come as different interface types: the name is
    // put through the field's own interface, and Add takes a pointer to either.
    template <typename Field>
    static void addField(sa::IPQXFields* fields, const ComPtr<Field>& field, const char16_t* name)
    {
        ASSERT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
        ASSERT_EQ(fields->Add(field.get()), S_OK);
    }

    // The document written to a memory stream.
    std::string toStream(LONG startRow, LONG startColumn, LONG rows, LONG columns, bool special,
                         HRESULT expected = S_OK)
    {
        ComPtr<IStream> stream;
        // The stream starts empty, so any bytes found in it later were written by SaveToXML, and a
        // refused call must give back an empty string.
        EXPECT_EQ(com::createMemoryStream({}, stream.put()), S_OK);
        const ComVariant destination = testsupport::variantOf(static_cast<IUnknown*>(stream.get()));
        // The non-fatal form is needed because gtest's ASSERT macros return without a value and do
        // not compile in a function that returns a string.
        EXPECT_EQ(rowset_->SaveToXML(destination.get(), nullptr, startRow, startColumn, rows, columns,
                                     special ? VARIANT_TRUE : VARIANT_FALSE),
                  expected);
        std::vector<std::byte> bytes;
        EXPECT_EQ(com::memoryStreamBytes(stream.get(), &bytes), S_OK);
        // The size goes along with the pointer, so the bytes need no terminating zero and an empty
        // vector gives an empty string.
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    // Each search resumes one character after the last hit, so overlapping matches would be
    // counted too; the element names searched for here cannot overlap.
    static int count(const std::string& text, const std::string& part)
    {
        int found = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++found;
        }
        return found;
    }

    ComPtr<sa::IPQXRowset> rowset_;
};

TEST_F(RowsetModelXmlTest, EveryFetchedRecordIsWrittenWithoutTheSpecialColumnUnlessAsked)
{
    // -1 as the number of rows or columns takes everything from the start position on.
    const std::string plain = toStream(0, 0, -1, -1, false);
    // rfind with position 0 can match only at the very beginning, which makes this a test of how
    // the text starts.
    EXPECT_EQ(plain.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(plain.find("TotalRecordCount=\"5\""), std::string::npos);
    // The trailing blank in the search text keeps the Rowset and Columns elements out of the two
    // counts.
    EXPECT_EQ(count(plain, "<Row "), 5) << "rows across every batch";
    EXPECT_EQ(count(plain, "<Column "), 2);
    EXPECT_EQ(plain.find("Kunci"), std::string::npos) << "the special field's column is left out";
    EXPECT_NE(plain.find("Name=\"Truk &amp; &lt;Sopir&gt;\""), std::string::npos) << "names escaped";
    // Row 4 is the only record of the third batch, so its number shows that rows are counted from
    // zero across batches. 40 followed directly by 42 shows that the special field's value is
    // dropped along with its column.
    EXPECT_NE(plain.find("<Row Number=\"4\"><Value Type=\"3\">40</Value><Value Type=\"3\">42</Value></Row>"),
              std::string::npos)
        << plain;

    const std::string withSpecial = toStream(0, 0, -1, -1, true);
    EXPECT_EQ(count(withSpecial, "<Column "), 3);
    EXPECT_NE(withSpecial.find("Name=\"Kunci\" Special=\"1\""), std::string::npos);
    // 41 is row 4's value in the middle, special column, the one left out of the plain document.
    EXPECT_NE(withSpecial.find("<Value Type=\"3\">41</Value>"), std::string::npos);
}

// The start column counts only the columns that are shown. Without the special field column 1 is
// the third field, so row 1 gives 12; with it column 1 is Kunci, so row 1 gives 11.
TEST_F(RowsetModelXmlTest, TheWindowOfRowsAndColumnsIsTakenOverTheColumnsShown)
{
    struct Case {
        LONG startRow, startColumn, rows, columns;
        bool special;
        // Counted separately because the fragments alone would not reveal a row they do not
        // mention.
        int rowsWritten;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // The first two windows do not line up with the batches: rows 1 and 2 lie in different ones,
    // and row 3 is the second record of its batch. A start at row 9 of 5, or a count of 0, is no
    // error and still gives a whole document, only without rows.
    const Case cases[] = {
        {1,
         0,
         2,
         -1,
         false,
         2,
         {"<Row Number=\"1\">", "<Row Number=\"2\">"},
         {"<Row Number=\"0\">", "<Row Number=\"3\">"}},
        {3, 0, -1, -1, false, 2, {"<Row Number=\"3\">", "<Row Number=\"4\">"}, {"<Row Number=\"2\">"}},
        {0, 1, -1, -1, false, 5, {">12</Value>"}, {">10</Value>", ">11</Value>"}},
        {0, 1, -1, 1, true, 5, {">11</Value>"}, {">10</Value>", ">12</Value>"}},
        {9, 0, -1, -1, false, 0, {"</Rowset>"}, {"<Row "}},
        {0, 0, 0, -1, false, 0, {"<Columns>"}, {"<Row "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rows from " << c.startRow << ", columns from " << c.startColumn);
        const std::string xml = toStream(c.startRow, c.startColumn, c.rows, c.columns, c.special);
        EXPECT_EQ(count(xml, "<Row "), c.rowsWritten);
        for (const auto& part : c.present) {
            EXPECT_NE(xml.find(part), std::string::npos) << part;
        }
        for (const auto& part : c.absent) {
            EXPECT_EQ(xml.find(part), std::string::npos) << part;
        }
    }
}

TEST_F(RowsetModelXmlTest, APathGetsTheSameDocumentAsAStream)
{
    const auto path = std::filesystem::temp_directory_path() /
                      ("rowset-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                       std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".xml");
    const ComVariant destination = testsupport::variantOf(std::u16string(path.u16string()));
    ASSERT_EQ(rowset_->SaveToXML(destination.get(), nullptr, 0, 0, -1, -1, VARIANT_FALSE), S_OK);
    // Binary mode keeps line endings untranslated, so the bytes can be compared with those of the
    // stream.
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    // Closed before the removal because some systems refuse to delete a file that is still open.
    // The comparison comes last, so a mismatch leaves no file behind.
    file.close();
    std::filesystem::remove(path);
    // This saves the same rowset a second time, so it also shows that the first save left its
    // contents unchanged.
    EXPECT_EQ(content.str(), toStream(0, 0, -1, -1, false));
}

TEST_F(RowsetModelXmlTest, BadArgumentsAreRefusedAndWriteNothing)
{
    // Each tuple has a single bad value. -1 is refused as a start position but allowed as a count,
    // where it means everything, so a count has to be -2 to be refused.
    for (const auto& [startRow, startColumn, rows, columns] :
         {std::tuple{-1, 0, -1, -1}, std::tuple{0, -1, -1, -1}, std::tuple{0, 0, -2, -1}, std::tuple{0, 0, -1, -2}}) {
        EXPECT_EQ(toStream(startRow, startColumn, rows, columns, false, E_INVALIDARG), "");
    }
    VARIANT nothing;
    VariantInit(&nothing);
    // An empty variant names neither a stream nor a path, so there is no destination to write to.
    EXPECT_EQ(rowset_->SaveToXML(nothing, nullptr, 0, 0, -1, -1, VARIANT_FALSE), E_INVALIDARG);
    const ComVariant folder = testsupport::variantOf(u"/nonexistent-folder/rowset.xml");
    // Only failure is required here; the exact code for a path that cannot be opened is left open.
    EXPECT_FALSE(SUCCEEDED(rowset_->SaveToXML(folder.get(), nullptr, 0, 0, -1, -1, VARIANT_FALSE)));
}

}  // namespace
}  // namespace platform::reportserver::test

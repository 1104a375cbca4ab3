// The index of field names: equal without case exactly where a case-insensitive
// QString comparison says so, and linear to fill however many names there are.
#include "platform/reportrt/FieldIndex.h"

#include <gtest/gtest.h>

namespace platform::reportrt {
namespace {

TEST(FieldIndexTest, FindsNamesAsACaseInsensitiveComparisonMatchesThem)
{
    const struct {
        const char* stored;
        const char* asked;
    } cases[] = {
        {"TblMst_Barang.NamaBrg", "tblmst_barang.namabrg"},
        {"TblMst_Barang.NamaBrg", "TBLMST_BARANG.NAMABRG"},
        {"TblMst_Barang.NamaBrg", "TblMst_Barang.NamaBrg "},
        {"TblMst_Barang.NamaBrg", "TblMst_Barang.Nama"},
        {"Berat", "Berat1"},
        {"Ärger", "äRGER"},
        {"ΟΔΟΣ", "οδος"},
        {"οδοσ", "οδος"},  // final and medial sigma fold alike
        {"STRASSE", "straße"},
        {"İstanbul", "istanbul"},
        {"\xF0\x90\x90\x80x", "\xF0\x90\x90\xA8X"},  // a letter outside the 16-bit range, in both cases
        {"", ""},
    };
    for (const auto& c : cases) {
        const QString stored = QString::fromUtf8(c.stored);
        const QString asked = QString::fromUtf8(c.asked);
        SCOPED_TRACE(c.asked);
        FieldIndex index;
        EXPECT_EQ(index.insert(stored, 7), 7);
        const bool equal = stored.compare(asked, Qt::CaseInsensitive) == 0;
        EXPECT_EQ(index.find(asked), equal ? 7 : -1);
        EXPECT_EQ(index.insert(asked, 8), equal ? 7 : 8) << "a name equal without case keeps its first place";
    }
}

TEST(FieldIndexTest, HoldsManyNames)
{
    constexpr int kNames = 32000;
    FieldIndex index;
    for (int i = 0; i < kNames; ++i)
        ASSERT_EQ(index.insert(QStringLiteral("Tabel.Kolom%1").arg(i), i), i);
    EXPECT_EQ(index.size(), kNames);
    for (int i = 0; i < kNames; i += 997)
        EXPECT_EQ(index.find(QStringLiteral("TABEL.kolom%1").arg(i)), i);
    EXPECT_EQ(index.find(QStringLiteral("Tabel.Kolom%1").arg(kNames)), -1);
}

}  // namespace
}  // namespace platform::reportrt

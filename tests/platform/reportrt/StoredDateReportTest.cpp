// Rows whose date-times were stored as a date alone ("2026-03-15", as older or
// hand-made rows may hold): the selection and the column formats read them as
// that day at 00:00:00, the way the database layer does; other malformed
// texts are no date to either.
#include "ReportTestSupport.h"

namespace platform::reportrt::test {
namespace {

class StoredDateReportTest : public ReportTest {
protected:
    // A weighing with both date-times written as the given texts, bypassing the layer's own writing.
    void addStoredAs(const char* noRecord, const char* tglMasuk, const char* tglKeluar)
    {
        db().exec(QStringLiteral("INSERT INTO TblTrans_Penimbangan2 (NoRecord, TglMasuk, TglKeluar, NoPolisi, Sopir, "
                                 "KodePeru, KodeBrg, Berat1, Berat2) VALUES (?, ?, ?, 'B 1 X', 'Budi', 1, 1, 9000, "
                                 "3000)"),
                  {QString::fromLatin1(noRecord), QString::fromLatin1(tglMasuk), QString::fromLatin1(tglKeluar)});
    }

    void SetUp() override
    {
        ReportTest::SetUp();
        addStoredAs("00000001", "2026-03-14 22:00:00", "2026-03-14 23:59:59");
        addStoredAs("00000002", "2026-03-15", "2026-03-15");
        addStoredAs("00000003", "2026-03-15 23:00:00", "2026-03-16 00:00:00");
        addStoredAs("00000004", "2026-03-15x", "2026-03-15 ");
    }

    QStringList selected(const char* formula)
    {
        auto report = openReport(dailyReportText());
        report->setRecordSelectionFormula(QString::fromLatin1(formula));
        QStringList numbers;
        for (const QString& t : allTexts(report->run()))
            if (t.size() == 8 && t.startsWith(u"000"))
                numbers << t;
        return numbers;
    }
};

TEST_F(StoredDateReportTest, SelectionReadsADateAloneAsThatDayAtMidnight)
{
    const struct {
        const char* formula;
        QStringList expected;  // newest record number first, as the report sorts
    } cases[] = {
        {"{TblTrans_Penimbangan2.TglKeluar} in Date (2026,3,15) to Date (2026,3,15)", {QStringLiteral("00000002")}},
        {"{TblTrans_Penimbangan2.TglKeluar} = DateTime (2026,3,15,0,0,0)", {QStringLiteral("00000002")}},
        {"{TblTrans_Penimbangan2.TglKeluar} < DateTime (2026,3,15,0,0,1)",
         {QStringLiteral("00000002"), QStringLiteral("00000001")}},
        {"{TblTrans_Penimbangan2.TglMasuk} in Date (2026,3,15) to Date (2026,3,16)",
         {QStringLiteral("00000003"), QStringLiteral("00000002")}},
        // The malformed row is no date, so no range of dates takes it.
        {"{TblTrans_Penimbangan2.TglKeluar} in Date (2000,1,1) to Date (2099,12,31)",
         {QStringLiteral("00000003"), QStringLiteral("00000002"), QStringLiteral("00000001")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(selected(c.formula), c.expected);
    }
}

TEST_F(StoredDateReportTest, ColumnShowsADateAloneWithMidnightAndAMalformedOneAsNothing)
{
    const PageModel model = openReport(dailyReportText())->run();
    ASSERT_EQ(model.pageCount(), 1);
    const Page& page = model.pages[0];
    // The daily report's date columns use "dd/mm/yy hh:mm".
    EXPECT_TRUE(pageShows(page, QStringLiteral("15/03/26 00:00")));
    EXPECT_TRUE(pageShows(page, QStringLiteral("14/03/26 23:59")));
    EXPECT_TRUE(pageShows(page, QStringLiteral("16/03/26 00:00")));
    for (const QString& t : allTexts(model))
        EXPECT_FALSE(t.startsWith(u"2026-03-15")) << "a stored text shown as it is: " << t.toStdString();
}

}  // namespace
}  // namespace platform::reportrt::test

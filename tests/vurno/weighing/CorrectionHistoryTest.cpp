// The correction history on a real database: the row the writer stores (every field, a Null
// record number for open weighings, a reason kept exactly as typed), the writer inside a
// transaction whose change goes with a failed history row, and the reason rule of each of the
// seven corrections (question, prompt, refusal and kind).
#include "vurno/weighing/CorrectionHistory.h"

#include "CoreFixture.h"
#include "WeighingRows.h"
#include "platform/vb/VbError.h"

#include <vector>

namespace vurno {
namespace {

using namespace platform::forms;

// Checks the three parts of a correction against a real database and scripted message boxes:
// confirmCorrection asks the question, askCorrectionReason gets the reason, and storeCorrection
// writes the history row. The storing tests read the table back with plain SQL, and two of them
// wrap the writer in a transaction to see what survives. The box tests run over kActions, which
// pairs each production action with the texts expected of it. Answers are queued before the call,
// and the boxes shown are examined after it.
const QDateTime kWhen(QDate(2026, 3, 15), QTime(10, 30, 5));

class CorrectionHistoryTest : public testing::CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        openFreshDatabase();
    }

    // Valid once SetUp has opened the database, since it dereferences the global connection.
    platform::db::Connection& conn() { return *mdlGlbVar::Conn; }

    std::int64_t historyRows() { return testing::countRows(conn(), QStringLiteral("TblMisc_History")); }

    // The history table refuses every new row, as a full disk or a locked file would.
    void failHistoryInserts()
    {
        conn().exec(
            QStringLiteral("CREATE TRIGGER history_fails BEFORE INSERT ON TblMisc_History "
                           "BEGIN SELECT RAISE(ABORT, 'history is read-only'); END"));
    }
};

TEST_F(CorrectionHistoryTest, StoresEveryFieldOfTheRow)
{
    storeCorrection(conn(), QStringLiteral("hapus transaksi"), QStringLiteral("26000042"), QStringLiteral("EKO"), kWhen,
                    QStringLiteral("salah timbang"));
    const std::vector<platform::db::Row> rows =
        conn().select(QStringLiteral("SELECT Operator, Waktu, NoRecord, jenis, Description FROM TblMisc_History"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(0).toString(), QStringLiteral("EKO"));
    // The time is checked twice: as stored text, with the 5 seconds padded to 05, and then as a
    // date read back from the same column.
    EXPECT_EQ(rows[0].at(1).toString(), QStringLiteral("2026-03-15 10:30:05"));
    EXPECT_EQ(rows[0].at(1).toDateTime(), kWhen);
    EXPECT_EQ(rows[0].at(2).toString(), QStringLiteral("26000042"));
    EXPECT_EQ(rows[0].at(3).toString(), QStringLiteral("hapus transaksi"));
    EXPECT_EQ(rows[0].at(4).toString(), QStringLiteral("salah timbang"));
}

TEST_F(CorrectionHistoryTest, OpenWeighingsLeaveTheRecordNumberNull)
{
    storeCorrection(conn(), QStringLiteral("Hapus timbang 1"), std::nullopt, QStringLiteral("EKO"), kWhen,
                    QStringLiteral("dobel"));
    // In SQL a Null never equals '', so this count and the one below cannot match the same row.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM TblMisc_History WHERE NoRecord IS NULL")).toInt(), 1);
    // An empty record number is a value, not a missing one.
    storeCorrection(conn(), QStringLiteral("cetak ulang"), QString(), QStringLiteral("EKO"), kWhen,
                    QStringLiteral("x"));
    // The default QString is itself null, but the optional holding it has a value. The row must
    // therefore get '' and not Null, which a writer testing isNull on the string would get wrong.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM TblMisc_History WHERE NoRecord = ''")).toInt(), 1);
}

TEST_F(CorrectionHistoryTest, KeepsTheReasonExactlyAsTyped)
{
    // A lone blank and blanks at the edges would show any trimming; the quotes and the semicolon
    // would break or alter a statement that pasted the reason into its SQL text.
    const QString reasons[] = {QStringLiteral(" "), QStringLiteral("  spasi di tepi  "),
                               QStringLiteral("tanda ' dan \" dan %"), QStringLiteral("berat salah; DROP TABLE x")};
    for (const QString& reason : reasons)
        storeCorrection(conn(), QStringLiteral("Edit Transaksi"), QStringLiteral("26000001"), QStringLiteral("EKO"),
                        kWhen, reason);
    // Insertion order is needed because the loop below matches row i with reason i.
    const std::vector<platform::db::Row> rows =
        conn().select(QStringLiteral("SELECT Description FROM TblMisc_History ORDER BY rowid"));
    ASSERT_EQ(rows.size(), std::size(reasons));
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].at(0).toString(), reasons[i]);
}

TEST_F(CorrectionHistoryTest, AFailedRowThrowsAndTakesTheChangeBackWithIt)
{
    testing::storeCompany(conn(), 1, QStringLiteral("P01"), QStringLiteral("Sinar Jaya"));
    failHistoryInserts();
    {
        // The inner block sets the lifetime of the transaction: its destructor has to run before
        // the checks that follow.
        platform::db::Transaction transaction(conn());
        conn().exec(QStringLiteral("UPDATE TblMst_Perusahaan SET NamaPeru = 'Ganti' WHERE KodePeru = 1"));
        // The macro catches the exception, so the block goes on to its normal end; it is the
        // missing commit that takes the update back.
        EXPECT_THROW(storeCorrection(conn(), QStringLiteral("Edit Transaksi"), QStringLiteral("26000001"),
                                     QStringLiteral("EKO"), kWhen, QStringLiteral("alasan")),
                     platform::VbError);
        // Not committed: the transaction ends with the scope.
    }
    // The update itself had succeeded, so finding the old name proves the rollback and not a
    // failed statement.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT NamaPeru FROM TblMst_Perusahaan WHERE KodePeru = 1")).toString(),
              QStringLiteral("Sinar Jaya"));
    EXPECT_EQ(historyRows(), 0);
}

TEST_F(CorrectionHistoryTest, ACommittedTransactionKeepsTheChangeAndItsRow)
{
    testing::storeCompany(conn(), 1, QStringLiteral("P01"), QStringLiteral("Sinar Jaya"));
    {
        platform::db::Transaction transaction(conn());
        conn().exec(QStringLiteral("UPDATE TblMst_Perusahaan SET NamaPeru = 'Ganti' WHERE KodePeru = 1"));
        storeCorrection(conn(), QStringLiteral("Edit Transaksi"), QStringLiteral("26000001"), QStringLiteral("EKO"),
                        kWhen, QStringLiteral("alasan"));
        // The counterpart of the test above: with the commit, both the new name and the history
        // row outlive the block.
        transaction.commit();
    }
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT NamaPeru FROM TblMst_Perusahaan WHERE KodePeru = 1")).toString(),
              QStringLiteral("Ganti"));
    EXPECT_EQ(historyRows(), 1);
}

// The texts of each correction, held here as the operators see them.
struct ActionTexts {
    const char* name;
    // Points at the production object, so the expected texts beside it are compared with what the
    // program really uses.
    const CorrectionAction* action;
    const char* question;  // "" when the action asks none
    const char* prompt;
    const char* refusal;
    const char* refusalTitle;
    const char* jenis;
};

// Texts are compared exactly, including the blank at the end of "Alasan Cetak ulang ". Deleting a
// completed weighing and cancelling its second weighing share the kind "hapus transaksi", so the
// kind alone does not tell these two apart in the history.
const ActionTexts kActions[] = {
    {"delete completed", &kDeleteCompleted, "Anda yakin akan menghapus data Ini?", "Alasan hapus data",
     "Anda harus mengisi alasan penghapusan data", "Data belum terhapus", "hapus transaksi"},
    {"cancel second weighing", &kCancelSecond, "Anda yakin akan membatalkan data Timbang II?", "Alasan Pembatalan data",
     "Anda harus mengisi alasan Pembatalan timbang II", "data belum dibatalkan", "hapus transaksi"},
    {"reprint completed", &kReprintCompleted, "", "Alasan Cetak ulang ", "Anda harus mengisi alasan Mencetak ulang",
     "Pesan", "cetak ulang"},
    {"delete open", &kDeleteOpen, "Anda yakin akan menghapus data Ini?", "Alasan hapus data",
     "Anda harus mengisi alasan penghapusan data", "Data belum terhapus", "Hapus timbang 1"},
    {"reprint open", &kReprintOpen, "", "Alasan Cetak ulang ", "Anda harus mengisi alasan Mencetak ulang", "Pesan",
     "cetak ulang Tiket 1"},
    {"edit open", &kEditOpen, "", "Alasan Edit data", "Anda harus mengisi alasan pengeditan data", "Pesan",
     "Edit Timbang 1"},
    {"edit completed", &kEditCompleted, "", "Alasan Edit data", "Anda harus mengisi alasan pengeditan data", "Pesan",
     "Edit Transaksi"},
};

TEST_F(CorrectionHistoryTest, EachActionStoresItsOwnKind)
{
    for (const ActionTexts& a : kActions) {
        SCOPED_TRACE(a.name);
        EXPECT_EQ(a.action->jenis, QString::fromUtf8(a.jenis));
    }
}

TEST_F(CorrectionHistoryTest, ReasonRuleOfEveryAction)
{
    enum class Answer { Cancel, Empty, Blank, Text };
    // Cancelling and leaving the text empty are both refused, while a single blank counts as a
    // reason and comes back unchanged.
    const struct {
        const char* name;
        Answer answer;
        std::optional<QString> reason;  // none: refused
    } answers[] = {
        {"cancelled box", Answer::Cancel, std::nullopt},
        {"empty text", Answer::Empty, std::nullopt},
        {"one blank", Answer::Blank, QStringLiteral(" ")},
        {"a reason", Answer::Text, QStringLiteral("salah ketik")},
    };
    for (const ActionTexts& a : kActions) {
        for (const auto& c : answers) {
            SCOPED_TRACE(std::string(a.name) + ", " + c.name);
            // The box record is shared by all the cases, so it is emptied first; otherwise the
            // counts and indexes below would include earlier boxes.
            boxes->clear();
            switch (c.answer) {
                case Answer::Cancel:
                    boxes->cancel();
                    break;
                case Answer::Empty:
                    boxes->type(QString());
                    break;
                case Answer::Blank:
                    boxes->type(QStringLiteral(" "));
                    break;
                case Answer::Text:
                    boxes->type(QStringLiteral("salah ketik"));
                    break;
            }
            // A refusal opens a second box, which needs its own answer queued after the one for
            // the input.
            if (!c.reason)
                boxes->answer(vbOK);

            EXPECT_EQ(askCorrectionReason(*a.action), c.reason);

            const std::vector<Box>& shown = boxes->shown();
            // Two boxes when refused, the input and then the message; one when a reason is given.
            // It is an assertion because shown[1] is read below.
            ASSERT_EQ(shown.size(), c.reason ? 1u : 2u);
            EXPECT_EQ(shown[0].kind, Box::Kind::Input);
            EXPECT_EQ(shown[0].prompt, QString::fromUtf8(a.prompt));
            EXPECT_EQ(shown[0].title, QStringLiteral("Pesan"));
            EXPECT_EQ(shown[0].defaultText, QString());
            if (!c.reason) {
                EXPECT_EQ(shown[1].kind, Box::Kind::Message);
                EXPECT_EQ(shown[1].prompt, QString::fromUtf8(a.refusal));
                EXPECT_EQ(shown[1].title, QString::fromUtf8(a.refusalTitle));
                EXPECT_EQ(shown[1].style, vbExclamation);
            }
            expectBoxesSettled();
        }
    }
}

TEST_F(CorrectionHistoryTest, QuestionOfTheActionsThatDeleteOrCancel)
{
    for (const ActionTexts& a : kActions) {
        const QString question = QString::fromUtf8(a.question);
        for (int button : {vbOK, vbCancel}) {
            SCOPED_TRACE(std::string(a.name) + (button == vbOK ? ", OK" : ", Cancel"));
            boxes->clear();
            // An answer is queued only when a question is expected, so none is left over for the
            // actions that ask nothing.
            if (!question.isEmpty())
                boxes->answer(button);
            const bool confirmed = confirmCorrection(*a.action);
            if (question.isEmpty()) {
                // The reprints and edits ask nothing before their reason.
                EXPECT_TRUE(confirmed);
                EXPECT_TRUE(boxes->shown().empty());
                // Without a question there is no box to examine, and last() below needs one. These
                // actions count as confirmed for both values of button.
                continue;
            }
            // Only OK confirms: with vbCancel queued the result must be false.
            EXPECT_EQ(confirmed, button == vbOK);
            ASSERT_EQ(boxes->shown().size(), 1u);
            EXPECT_EQ(boxes->last().prompt, question);
            EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
            EXPECT_EQ(boxes->last().style, vbOKCancel | vbQuestion);
            expectBoxesSettled();
        }
    }
}

}  // namespace
}  // namespace vurno

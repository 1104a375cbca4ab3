// The correction history's texts and its one writer.
#include "vurno/weighing/CorrectionHistory.h"

#include "platform/forms/MsgBox.h"

namespace vurno {

using namespace platform::forms;

namespace {

const QString kPesan = QStringLiteral("Pesan");

const QString kDeleteQuestion = QStringLiteral("Anda yakin akan menghapus data Ini?");
const QString kDeletePrompt = QStringLiteral("Alasan hapus data");
const QString kDeleteRefusal = QStringLiteral("Anda harus mengisi alasan penghapusan data");
const QString kDeleteRefusalTitle = QStringLiteral("Data belum terhapus");
// The prompt ends with a blank, as the box has always shown it.
const QString kReprintPrompt = QStringLiteral("Alasan Cetak ulang ");
const QString kReprintRefusal = QStringLiteral("Anda harus mengisi alasan Mencetak ulang");
const QString kEditPrompt = QStringLiteral("Alasan Edit data");
const QString kEditRefusal = QStringLiteral("Anda harus mengisi alasan pengeditan data");

// The columns in the order the row has always been filled.
const QString kInsertHistory = QStringLiteral(
    "INSERT INTO TblMisc_History (Operator, Waktu, NoRecord, jenis, Description) VALUES (?, ?, ?, ?, ?)");

}  // namespace

// Deleting and cancelling a completed weighing are both kept as "hapus transaksi": the
// corrections report groups them as one kind.
const CorrectionAction kDeleteCompleted{kDeleteQuestion, kDeletePrompt, kDeleteRefusal, kDeleteRefusalTitle,
                                        QStringLiteral("hapus transaksi")};
const CorrectionAction kCancelSecond{QStringLiteral("Anda yakin akan membatalkan data Timbang II?"),
                                     QStringLiteral("Alasan Pembatalan data"),
                                     QStringLiteral("Anda harus mengisi alasan Pembatalan timbang II"),
                                     QStringLiteral("data belum dibatalkan"), QStringLiteral("hapus transaksi")};
const CorrectionAction kReprintCompleted{QString(), kReprintPrompt, kReprintRefusal, kPesan,
                                         QStringLiteral("cetak ulang")};
const CorrectionAction kDeleteOpen{kDeleteQuestion, kDeletePrompt, kDeleteRefusal, kDeleteRefusalTitle,
                                   QStringLiteral("Hapus timbang 1")};
const CorrectionAction kReprintOpen{QString(), kReprintPrompt, kReprintRefusal, kPesan,
                                    QStringLiteral("cetak ulang Tiket 1")};
const CorrectionAction kEditOpen{QString(), kEditPrompt, kEditRefusal, kPesan, QStringLiteral("Edit Timbang 1")};
const CorrectionAction kEditCompleted{QString(), kEditPrompt, kEditRefusal, kPesan, QStringLiteral("Edit Transaksi")};

void storeCorrection(platform::db::Connection& conn, const QString& jenis, const std::optional<QString>& noRecord,
                     const QString& operatorName, const QDateTime& when, const QString& reason)
{
    const platform::db::Value record = noRecord ? platform::db::Value(*noRecord) : platform::db::Value();
    conn.exec(kInsertHistory, {operatorName, when, record, jenis, reason});
}

bool confirmCorrection(const CorrectionAction& action)
{
    if (action.question.isEmpty())
        return true;
    return MsgBox(action.question, vbOKCancel | vbQuestion, kPesan) == vbOK;
}

std::optional<QString> askCorrectionReason(const CorrectionAction& action)
{
    const QString reason = InputBox(action.prompt, kPesan);
    // Only the empty text is refused: a reason of blanks is what the operator chose to give.
    if (reason.isEmpty()) {
        MsgBox(action.refusal, vbExclamation, action.refusalTitle);
        return std::nullopt;
    }
    return reason;
}

}  // namespace vurno

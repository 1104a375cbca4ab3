// The licence plate as the operator types it: three segments (region letters, number, series
// letters), the characters a segment takes, and the joining of the segments into the whole plate
// that is looked up and stored ("B-123-XY").
#pragma once

#include <QString>
#include <QValidator>
#include <optional>

namespace vurno {

// A segment holds at most this many characters, so that three segments and their two dashes fit
// the stored plate's 20 characters.
constexpr int kPlateSegmentLength = 6;
constexpr int kPlateLength = 3 * kPlateSegmentLength + 2;

// Digits, letters, "-" and the blank.
bool isPlateCharacter(QChar c);

// Drops every character a plate cannot hold and upper-cases the letters.
QString filterPlateText(const QString& text);

// Why a plate cannot be joined; the operator's texts.
inline const QString kFirstSegmentRequired = QStringLiteral("Segmen pertama dari no polisi harus diisi");
inline const QString kSecondSegmentRequired =
    QStringLiteral("Bila bagian ketiga no polisi tidak kosong, maka Segmen Kedua dari no polisi harus diisi");
// A typed, pasted or dropped text that would make a segment too long is refused whole, never cut.
inline const QString kSegmentTooLong = QStringLiteral(
    "Teks terlalu panjang: satu segmen no polisi paling banyak 6 karakter. Teks tidak dimasukkan, isi segmen "
    "tetap seperti semula. Isi tiap segmen sendiri-sendiri (pindah segmen dengan tombol spasi atau tanda -).");

struct PlateJoin {
    enum class Fault { None, FirstSegmentEmpty, SecondSegmentMissing };
    QString plate;  // the joined plate; empty unless fault is None
    Fault fault = Fault::None;

    bool ok() const { return fault == Fault::None; }
    // The segment (1 or 2) the operator must fill; none after a join.
    std::optional<int> segmentToFill() const;
    // The refusal text; empty after a join.
    QString message() const;
};

// The trimmed segments joined by "-", leaving out empty second and third segments: "B-123-XY",
// "B-123", "B". Refused when the first segment is empty, or the second is empty under a third.
PlateJoin joinPlateSegments(const QString& first, const QString& second, const QString& third);

// Whether `added` typed into a plate box that holds `current`, with `selected` characters of it
// selected (and so replaced), would make the box longer than `maxLength` plate characters.
bool plateTextTooLong(const QString& current, int selected, const QString& added, int maxLength);

// Keeps a plate box to the plate characters, upper-cased, whether typed or pasted. A change that
// would hold more than `maxLength` of them is refused whole (the box keeps its text and reports
// inputRejected), never cut: a cut plate would be weighed under another truck's number. The length
// is kept here rather than by the box, which would cut a pasted text before the characters it
// drops are gone.
class PlateValidator : public QValidator {
    Q_OBJECT
public:
    explicit PlateValidator(int maxLength, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    int maxLength_;
};

}  // namespace vurno

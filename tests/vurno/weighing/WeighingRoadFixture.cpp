// The weigh action tests' fixture.
#include "WeighingRoadFixture.h"

#include "WaitFor.h"
#include "platform/forms/DataCombo.h"
#include "vurno/core/AppPaths.h"
#include "vurno/weighing/IndicatorLink.h"
#include "vurno/weighing/WeighingLog.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace vurno::testing {

using namespace platform::forms;

BoxesWithPause::BoxesWithPause(std::shared_ptr<Presenter> inner, std::function<void(const Box&)> before)
    : inner_(std::move(inner)), before_(std::move(before))
{
}

// `before_` runs to its end before the script answers, so whatever it changes or checks happens
// while the question is still unanswered. It may be empty, as it is for a press without a
// `during`; calling an empty std::function would throw.
int BoxesWithPause::message(const Box& box)
{
    if (before_)
        before_(box);
    return inner_->message(box);
}

std::optional<QString> BoxesWithPause::input(const Box& box)
{
    if (before_)
        before_(box);
    return inner_->input(box);
}

void WeighingRoadFixture::SetUp()
{
    // The base comes first: the connection and the temporary folder used below belong to it.
    WeighingScreenFixture::SetUp();
    time = std::make_shared<platform::vb::FixedClock>(kNow);
    timeScope_ = std::make_unique<platform::vb::ScopedClock>(time);
    storeCompany(conn(), 1, QStringLiteral("P01"), QStringLiteral("Sinar Jaya"));
    storeCompany(conn(), 3, QStringLiteral("P03"), QStringLiteral("Sinar Jaya"));  // the same name twice
    storeMaterial(conn(), 1, QStringLiteral("M01"), QStringLiteral("Pasir"));
    storeMaterial(conn(), 2, QStringLiteral("M02"), QStringLiteral("Batu Split"));
    mdlGlbVar::UserName = QStringLiteral("ANI");
    mdlGlbVar::CompanyName = QStringLiteral("PT Timbang Jaya");
    ASSERT_TRUE(QDir().mkpath(fotoDir()));
    mdlGlbVar::FotoPath = fotoDir();

    // Tickets as text to a file standing in for "Lpt1"; never a real printer.
    printerPort = dir.filePath(QStringLiteral("lp0"));
    // The port file is created empty, so it is there before the first ticket and printed() starts
    // from no bytes.
    QFile port(printerPort);
    ASSERT_TRUE(port.open(QIODevice::WriteOnly));
    port.close();
    tickets_ = std::make_unique<ScopedTicketOutput>(
        TicketOutput{printerPort, std::chrono::milliseconds(500), dir.filePath(QStringLiteral("noreports")), {}});
    // Both automatic tickets are off by default; a test that expects paper sets cetakTiket1 or
    // cetakTiket2 to "1" itself.
    writeSetting(QStringLiteral("cetakTiketDraft"), QStringLiteral("1"));
    writeSetting(QStringLiteral("jaraktiket"), QStringLiteral("3"));
    writeSetting(QStringLiteral("cetakTiket1"), QStringLiteral("0"));
    writeSetting(QStringLiteral("cetakTiket2"), QStringLiteral("0"));
}

// The ticket output and the clock are released after the base's teardown, so whatever the base
// still runs sees the fixed time and the port file, not the real ones.
void WeighingRoadFixture::TearDown()
{
    simulator.kill();
    WeighingScreenFixture::TearDown();
    tickets_.reset();
    timeScope_.reset();
}

// Port 0 lets the system pick a free port, so the real number is known only after the start and is
// then written to IPPort. The tests call this before they open the screen.
void WeighingRoadFixture::startIndicator(std::int64_t weight, bool stable)
{
    QStringList arguments{QStringLiteral("--tcp"), QStringLiteral("0"),        QStringLiteral("--interval"),
                          QStringLiteral("50"),    QStringLiteral("--weight"), QString::number(weight)};
    if (!stable)
        arguments << QStringLiteral("--unstable");
    ASSERT_TRUE(simulator.start(arguments)) << simulator.error().toStdString();
    writeSetting(QStringLiteral("IPPort"), QString::number(simulator.tcpPort()));
}

// A function that returns a reference cannot use ASSERT, so a timeout is recorded as a failure and
// the form is returned all the same.
frmTraPenimbangan_Entry& WeighingRoadFixture::openWithIndicator()
{
    frmTraPenimbangan_Entry& form = open();
    EXPECT_TRUE(waitFor([&] { return form.link().reading().connected; }, 8000)) << "the simulator's first frame";
    return form;
}

// Waits until the link holds exactly this weight and stability. Without the wait, a press right
// after the command could still capture the reading before it.
void WeighingRoadFixture::setReading(std::int64_t weight, bool stable)
{
    ASSERT_TRUE(simulator.command(QStringLiteral("w %1").arg(weight)));
    ASSERT_TRUE(simulator.command(stable ? QStringLiteral("s on") : QStringLiteral("s off")));
    const LiveReading wanted{weight, stable, true};
    ASSERT_TRUE(waitFor([&] { return screen().link().reading() == wanted; }, 8000)) << weight;
}

// Typing starts in box 1, since box 0 holds the joined plate. The Space is sent before an empty
// segment too: "B", "1", "" is typed as B, Space, 1, Space, Enter and gives "B-1".
void WeighingRoadFixture::typePlate(const QString& first, const QString& second, const QString& third)
{
    frmTraPenimbangan_Entry& form = screen();
    form.TxtNopol[1]->setFocus();
    const QStringList segments{first, second, third};
    for (int i = 0; i < segments.size(); ++i) {
        if (i > 0)
            typeKey(&form, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        for (const QChar c : segments[i])
            typeKey(&form, c.toUpper().unicode(), Qt::NoModifier, QString(c));  // ASCII: key code = upper char
    }
    typeKey(&form, Qt::Key_Return);
}

// Call this after typePlate(): the company box is disabled until a plate has been entered. The
// choice goes by key because companies 1 and 3 have the same name.
void WeighingRoadFixture::fillDetails(std::int64_t company, std::int64_t material, const QString& sopir,
                                      const QString& note)
{
    frmTraPenimbangan_Entry& form = screen();
    ASSERT_TRUE(form.cboPeru->setSelectedKey(company));
    ASSERT_TRUE(form.cboBrg->setSelectedKey(material));
    form.txtSopir->setText(sopir);
    form.TxtKet->setText(note);
}

// The record of boxes is cleared first, so prompts() afterwards covers this press alone. The
// answers must be queued before the click, because the boxes come up while click() is still
// running.
void WeighingRoadFixture::pressWeigh(std::initializer_list<int> answers,
                                     const std::function<void(const platform::forms::Box&)>& during)
{
    boxes->clear();
    for (int answer : answers)
        boxes->answer(answer);
    withPause(during, [&] { screen().cmdEntry[frmTraPenimbangan_Entry::WeighButton]->click(); });
}

// Wraps the presenter in force and puts the same one back afterwards, so the extra step lasts only
// for `act`.
void WeighingRoadFixture::withPause(const std::function<void(const platform::forms::Box&)>& during,
                                    const std::function<void()>& act)
{
    const std::shared_ptr<Presenter> script = currentPresenter();
    setPresenter(std::make_shared<BoxesWithPause>(script, during));
    act();
    setPresenter(script);
}

QStringList WeighingRoadFixture::prompts() const
{
    QStringList texts;
    for (const Box& box : boxes->shown())
        texts << box.prompt;
    return texts;
}

// Returns everything printed since SetUp, not just the last ticket; a test that wants one ticket
// has to cut it out by position.
QByteArray WeighingRoadFixture::printed() const
{
    QFile port(printerPort);
    return port.open(QIODevice::ReadOnly) ? port.readAll() : QByteArray();
}

// No log file gives an empty list, the same as a log without lines. The split leaves an empty
// piece after the final "\r\n", which is dropped; a last line without its ending would stay in the
// list.
QStringList WeighingRoadFixture::logLines() const
{
    QFile log(QDir(programDataDir()).filePath(kWeighingLogFileName));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

QString WeighingRoadFixture::fotoDir() const
{
    return dir.filePath(QStringLiteral("foto"));
}

// No row gives an empty map, so comparing with an empty map proves that a row is absent. NULL
// becomes "<null>" to keep it apart from an empty text.
std::map<QString, QString> rowTexts(platform::db::Connection& conn, const QString& sql,
                                    std::initializer_list<platform::db::Value> params)
{
    std::map<QString, QString> texts;
    const std::optional<platform::db::Row> row = conn.selectOne(sql, params);
    if (!row)
        return texts;
    for (int i = 0; i < row->size(); ++i)
        texts[row->columns()[i]] = row->at(i).isNull() ? QStringLiteral("<null>") : row->at(i).toString();
    return texts;
}

}  // namespace vurno::testing

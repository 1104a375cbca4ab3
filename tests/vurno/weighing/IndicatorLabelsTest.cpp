// The indicator view on real widgets: each text, colour and visibility lands on its control.
#include "vurno/weighing/IndicatorLabels.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace vurno {
namespace {

// Puts IndicatorLabels over a small form with the starting texts of its controls. The form is the
// parent of every widget, directly or through fraComError, and deletes them, so the raw pointers
// own nothing.
class IndicatorLabelsTest : public ::testing::Test {
protected:
    IndicatorLabelsTest()
        : lblBeratTim(new QLabel(QStringLiteral("- - - - -"), &form)),
          Label17(new QLabel(QStringLiteral("kg"), &form)),
          lblStatusTim(new QLabel(QStringLiteral("o"), &form)),
          lblIndicatorStatus(new QLabel(QStringLiteral("Weighing indicator Disconnected"), &form)),
          fraComError(new QWidget(&form)),
          lblComError(new QLabel(QStringLiteral("Problem Komunikasi timbangan"), fraComError)),
          txtbalikangka(new QLineEdit(QStringLiteral("123"), &form)),
          labels({lblBeratTim, Label17, lblStatusTim, lblIndicatorStatus, fraComError, lblComError, txtbalikangka,
                  [this](const QString& text) { panel1 = text; }})
    {
        // isVisible is true only when all the parents are shown too, so the form must be shown.
        // Widgets hidden explicitly beforehand stay hidden when it appears.
        fraComError->hide();
        lblIndicatorStatus->hide();
        form.show();
    }

    QWidget form;
    QLabel* lblBeratTim;
    QLabel* Label17;
    QLabel* lblStatusTim;
    QLabel* lblIndicatorStatus;
    QWidget* fraComError;
    QLabel* lblComError;
    QLineEdit* txtbalikangka;
    QString panel1;
    // Members are built in the order they are declared, so labels must stay below the widgets and
    // panel1: its constructor argument reads those pointers, and its callback writes panel1.
    IndicatorLabels labels;
};

TEST_F(IndicatorLabelsTest, EachValueGoesToItsControl)
{
    labels.showWeightText(QStringLiteral("12,340"));
    labels.showWeightColour(QColor(0x00, 0xC0, 0x00));
    labels.showStatusMark(QStringLiteral("O"));
    labels.showLinkStatus(QStringLiteral("Weighing Indicator Connected"));
    labels.showPanelText(QStringLiteral("Komunikasi Normal"));
    labels.showExternalText(QStringLiteral("0432100="));

    EXPECT_EQ(lblBeratTim->text(), QStringLiteral("12,340"));
    EXPECT_EQ(lblBeratTim->palette().color(QPalette::WindowText), QColor(0x00, 0xC0, 0x00));
    // The colour goes to the weight and its unit alike, while the unit's text stays "kg".
    EXPECT_EQ(Label17->palette().color(QPalette::WindowText), QColor(0x00, 0xC0, 0x00));
    EXPECT_EQ(Label17->text(), QStringLiteral("kg"));
    EXPECT_EQ(lblStatusTim->text(), QStringLiteral("O"));
    EXPECT_EQ(lblIndicatorStatus->text(), QStringLiteral("Weighing Indicator Connected"));
    // The constructor hid this label, so showLinkStatus must make it visible as well as set its
    // text.
    EXPECT_TRUE(lblIndicatorStatus->isVisible());
    EXPECT_EQ(panel1, QStringLiteral("Komunikasi Normal"));
    EXPECT_EQ(txtbalikangka->text(), QStringLiteral("0432100="));
}

TEST_F(IndicatorLabelsTest, NoticeAndBlink)
{
    labels.showErrorNotice(true);
    EXPECT_TRUE(fraComError->isVisible());
    // The label was never hidden itself, so it appears together with its frame.
    EXPECT_TRUE(lblComError->isVisible());
    labels.showErrorLabel(false);
    EXPECT_FALSE(lblComError->isVisible());
    // The blink switches only the label; the frame around it has to stay.
    EXPECT_TRUE(fraComError->isVisible());
    labels.showErrorLabel(true);
    EXPECT_TRUE(lblComError->isVisible());
    labels.showErrorNotice(false);
    EXPECT_FALSE(fraComError->isVisible());
}

TEST_F(IndicatorLabelsTest, MissingWidgetsAreSkipped)
{
    // Only the weight label is given, and the panel callback is an empty std::function, which
    // would throw if it were called.
    IndicatorLabels partial({lblBeratTim, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}});
    partial.showWeightColour(QColor(0xFF, 0x00, 0x00));
    partial.showStatusMark(QStringLiteral("O"));
    partial.showPanelText(QStringLiteral("Komunikasi Error"));
    partial.showErrorNotice(true);
    EXPECT_EQ(lblBeratTim->palette().color(QPalette::WindowText), QColor(0xFF, 0x00, 0x00));
    // Still the starting "o": partial was given no status label, so its "O" must not reach the
    // fixture's.
    EXPECT_EQ(lblStatusTim->text(), QStringLiteral("o"));

    // Deleting a child also removes it from the form, so the form does not delete it again. labels
    // was given this control in the constructor and is still used below.
    delete lblBeratTim;  // a control already gone
    lblBeratTim = nullptr;
    labels.showWeightText(QStringLiteral("1"));
    labels.showWeightColour(QColor(0xFF, 0x00, 0x00));
    // The unit turning red shows that the colour call carries on past the missing weight label.
    EXPECT_EQ(Label17->palette().color(QPalette::WindowText), QColor(0xFF, 0x00, 0x00));
}

}  // namespace
}  // namespace vurno

// Qt's own dialogs in Indonesian: the file dialog Qt draws itself shows the table's words once
// the table is installed, and texts of our own are left alone.
#include "platform/forms/IndonesianQtTexts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

namespace platform::forms {
namespace {

// The search covers labels at any depth below the widget, so the test does not depend on how Qt
// nests its layouts.
QStringList labelTexts(const QWidget& widget)
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

TEST(IndonesianQtTextsTest, QtsFileDialogShowsIndonesianWords)
{
    // The table has to be installed before the dialog is built, because the dialog looks up its
    // label texts while it sets up its widgets.
    installIndonesianQtTexts(*QCoreApplication::instance());
    QFileDialog dialog(nullptr, QStringLiteral("Pilih file"));
    // A native dialog would draw its own labels, and there would be no QLabel or button box to
    // read.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList labels = labelTexts(dialog);
    for (const char* text : {"Lihat di:", "&Nama file:", "Jenis file:"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text << " in " << labels.join(u'|').toStdString();
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QStringList captions;
    // The mnemonic marker is removed, so the comparison holds wherever the "&" stands in a
    // caption.
    for (QAbstractButton* b : buttons->buttons())
        captions << b->text().remove(u'&');
    EXPECT_TRUE(captions.contains(QStringLiteral("Buka"))) << captions.join(u'|').toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral("Batal"))) << captions.join(u'|').toStdString();

    // Changing the mode gives the accept button a new caption on the same button box, so the
    // captions are read again instead of reusing the first list.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    captions.clear();
    for (QAbstractButton* b : buttons->buttons())
        captions << b->text().remove(u'&');
    EXPECT_TRUE(captions.contains(QStringLiteral("Simpan"))) << captions.join(u'|').toStdString();
}

TEST(IndonesianQtTextsTest, OnlyQtsOwnTextsAreTranslated)
{
    EXPECT_EQ(indonesianQtText("QPlatformTheme", "&Yes"), QStringLiteral("&Ya"));
    EXPECT_EQ(indonesianQtText("QFileDialog", "Look in:"), QStringLiteral("Lihat di:"));
    // The check is for a null string, not just an empty one: a null result is how a Qt translator
    // says it has no translation, and Qt then keeps the source text.
    EXPECT_TRUE(indonesianQtText("frmUtama", "Cancel").isNull()) << "our own classes name their texts themselves";
    EXPECT_TRUE(indonesianQtText("QFileDialog", "a text the table lacks").isNull());
}

}  // namespace
}  // namespace platform::forms

// The three-column list box: a combo box over a three-column model whose drop-down is a table
// with the key column hidden.
#include "platform/forms/DataCombo.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>

#include "platform/forms/Twips.h"

namespace platform::forms {

namespace {

constexpr int KeyRole = Qt::UserRole + 1;

// Names are what the operator looks for; the box itself need not grow with the longest one.
constexpr int BoxCharacters = 24;

}  // namespace

DataCombo::DataCombo(QWidget* parent)
    : QComboBox(parent), model_(new QStandardItemModel(0, 3, this)), table_(new QTableView)
{
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(BoxCharacters);
    setModel(model_);
    setModelColumn(NameColumn);

    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setShowGrid(false);
    table_->setWordWrap(false);
    table_->setTabKeyNavigation(false);
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setView(table_);  // the combo box owns it from here, and gives it the model

    // The name takes the room the code leaves; the code is as wide as its longest text.
    table_->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(CodeColumn, QHeaderView::ResizeToContents);
    table_->setColumnHidden(KeyColumn, true);
    table_->setMinimumWidth(twipsToPixels(ListWidthTwips));

    setCurrentIndex(-1);
}

void DataCombo::clearRows()
{
    model_->removeRows(0, model_->rowCount());
    setCurrentIndex(-1);
}

void DataCombo::addRow(const QString& name, const QString& code, std::int64_t key)
{
    const bool nothingChosen = currentIndex() < 0;
    auto* keyItem = new QStandardItem(QString::number(key));
    keyItem->setData(QVariant::fromValue<qint64>(key), KeyRole);
    QList<QStandardItem*> items{new QStandardItem(name), new QStandardItem(code), keyItem};
    for (QStandardItem* item : items)
        item->setEditable(false);
    model_->appendRow(items);
    // A combo box chooses the first row it is given; a list box being filled chooses nothing.
    if (nothingChosen)
        setCurrentIndex(-1);
}

int DataCombo::rowCount() const
{
    return model_->rowCount();
}

QString DataCombo::name(int row) const
{
    return model_->data(model_->index(row, NameColumn)).toString();
}

QString DataCombo::code(int row) const
{
    return model_->data(model_->index(row, CodeColumn)).toString();
}

std::int64_t DataCombo::key(int row) const
{
    return model_->data(model_->index(row, KeyColumn), KeyRole).value<qint64>();
}

std::optional<std::int64_t> DataCombo::selectedKey() const
{
    const int row = currentIndex();
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    return key(row);
}

bool DataCombo::setSelectedKey(std::int64_t wanted)
{
    for (int row = 0; row < rowCount(); ++row) {
        if (key(row) == wanted) {
            setCurrentIndex(row);
            return true;
        }
    }
    setCurrentIndex(-1);
    return false;
}

void DataCombo::clearSelection()
{
    setCurrentIndex(-1);
}

void DataCombo::showPopup()
{
    // A model reset forgets hidden sections; the key column must never show.
    table_->setColumnHidden(KeyColumn, true);
    QComboBox::showPopup();
    if (currentIndex() >= 0)
        table_->scrollTo(model_->index(currentIndex(), NameColumn));
}

void DataCombo::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers others = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_F4 && others == Qt::NoModifier) {
        event->accept();
        showPopup();
        return;
    }
    QComboBox::keyPressEvent(event);
}

}  // namespace platform::forms

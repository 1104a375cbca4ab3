// The three-column list box of the entry windows: each row shows a name and a code and carries a
// hidden key; the program reads and sets the chosen row by that key, never by the name it shows.
#pragma once

#include <QComboBox>
#include <cstdint>
#include <optional>

class QStandardItemModel;
class QTableView;

namespace platform::forms {

class DataCombo : public QComboBox {
    Q_OBJECT
public:
    enum Column : int { NameColumn = 0, CodeColumn = 1, KeyColumn = 2 };

    // The drop-down list is at least this wide, however narrow the box is.
    static constexpr int ListWidthTwips = 4520;

    explicit DataCombo(QWidget* parent = nullptr);

    // Drops every row; nothing stays chosen.
    void clearRows();
    void addRow(const QString& name, const QString& code, std::int64_t key);
    int rowCount() const;
    QString name(int row) const;
    QString code(int row) const;
    std::int64_t key(int row) const;

    // The key of the chosen row; none while no row is chosen.
    std::optional<std::int64_t> selectedKey() const;
    // Chooses the first row with the key; without one nothing stays chosen. True when found.
    bool setSelectedKey(std::int64_t key);
    // Nothing chosen: the box shows no text.
    void clearSelection();
    // The chosen row's name, as the box shows it; "" while nothing is chosen.
    QString text() const { return currentText(); }

    QTableView* table() const { return table_; }

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStandardItemModel* model_;  // owned through Qt parenthood
    QTableView* table_;          // owned by the combo box (setView)
};

}  // namespace platform::forms

// The main window: the frame every other screen opens in. Its load performs
// the program's start-up: the settings path, the database path and the one
// database connection.
#pragma once

#include <QMainWindow>

class QMdiArea;

namespace vurno {

class frmUtama : public QMainWindow {
    Q_OBJECT
public:
    explicit frmUtama(QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return mdi_; }

private:
    void MDIForm_Load();

    QMdiArea* mdi_ = nullptr;
};

}  // namespace vurno

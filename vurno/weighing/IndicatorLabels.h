// The indicator view on the weighing screen's own widgets: each text and colour goes to the
// control of the same name. Widgets left null (or already gone) are skipped.
#pragma once

#include "vurno/weighing/IndicatorView.h"

#include <QPointer>
#include <functional>

class QLabel;
class QLineEdit;
class QWidget;

namespace vurno {

struct IndicatorWidgets {
    QPointer<QLabel> lblBeratTim;
    QPointer<QLabel> Label17;  // "kg", coloured with the weight
    QPointer<QLabel> lblStatusTim;
    QPointer<QLabel> lblIndicatorStatus;
    QPointer<QWidget> fraComError;
    QPointer<QLabel> lblComError;
    QPointer<QLineEdit> txtbalikangka;
    // Writes panel 1 of the main window's status bar.
    std::function<void(const QString&)> panel1;
};

class IndicatorLabels final : public IndicatorView {
public:
    explicit IndicatorLabels(IndicatorWidgets widgets);

    void showWeightText(const QString& text) override;
    void showWeightColour(const QColor& colour) override;
    void showStatusMark(const QString& mark) override;
    void showLinkStatus(const QString& text) override;
    void showPanelText(const QString& text) override;
    void showErrorNotice(bool visible) override;
    void showErrorLabel(bool visible) override;
    void showExternalText(const QString& text) override;

private:
    IndicatorWidgets widgets_;
};

}  // namespace vurno

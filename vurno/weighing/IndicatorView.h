// What the weighing screen shows of the indicator link. The link decides the texts and colours;
// the screen puts them on its labels (IndicatorLabels does that for the usual widgets).
#pragma once

#include <QColor>
#include <QString>

namespace vurno {

class IndicatorView {
public:
    virtual ~IndicatorView() = default;

    // lblBeratTim: "- - - - -" or the weight "#,##0".
    virtual void showWeightText(const QString& text) = 0;
    // Fore colour of lblBeratTim and Label17: green when stable, red when not.
    virtual void showWeightColour(const QColor& colour) = 0;
    // lblStatusTim: "O" when stable, "" otherwise.
    virtual void showStatusMark(const QString& mark) = 0;
    // lblIndicatorStatus, made visible, with this caption.
    virtual void showLinkStatus(const QString& text) = 0;
    // Panel 1 of the main window's status bar.
    virtual void showPanelText(const QString& text) = 0;
    // fraComError, the link-error notice.
    virtual void showErrorNotice(bool visible) = 0;
    // lblComError inside the notice, blinked.
    virtual void showErrorLabel(bool visible) = 0;
    // txtbalikangka: the text the external display is fed.
    virtual void showExternalText(const QString& text) = 0;
};

}  // namespace vurno

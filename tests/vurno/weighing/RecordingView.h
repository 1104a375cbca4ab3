// Test support: an indicator view that keeps what the link last showed, starting from the
// weighing screen's design values, so a test reads the screen as the operator would see it.
#pragma once

#include "vurno/weighing/IndicatorView.h"

namespace vurno::testing {

class RecordingView final : public IndicatorView {
public:
    QString weightText = QStringLiteral("- - - - -");
    QColor weightColour;  // invalid until the link sets one
    QString statusMark = QStringLiteral("o");
    QString linkStatus = QStringLiteral("Weighing indicator Disconnected");
    QString panelText;
    bool errorNotice = false;
    bool errorLabel = true;
    QString externalText = QStringLiteral("123");
    int calls = 0;  // every call, to tell "nothing shown" from "the same shown again"

    void showWeightText(const QString& text) override
    {
        weightText = text;
        ++calls;
    }
    void showWeightColour(const QColor& colour) override
    {
        weightColour = colour;
        ++calls;
    }
    void showStatusMark(const QString& mark) override
    {
        statusMark = mark;
        ++calls;
    }
    void showLinkStatus(const QString& text) override
    {
        linkStatus = text;
        ++calls;
    }
    void showPanelText(const QString& text) override
    {
        panelText = text;
        ++calls;
    }
    void showErrorNotice(bool visible) override
    {
        errorNotice = visible;
        ++calls;
    }
    void showErrorLabel(bool visible) override
    {
        errorLabel = visible;
        ++calls;
    }
    void showExternalText(const QString& text) override
    {
        externalText = text;
        ++calls;
    }
};

}  // namespace vurno::testing

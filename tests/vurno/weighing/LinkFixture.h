// Test support: a clean program state (the core fixture) with a settings file for the link, a
// recording view and the link under test, created once the test has written its settings.
#pragma once

#include "CoreFixture.h"
#include "Printers.h"
#include "RecordingView.h"
#include "vurno/weighing/IndicatorLink.h"

#include <QString>
#include <initializer_list>
#include <memory>
#include <utility>

namespace vurno::testing {

class LinkFixture : public CoreFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Keys of section [Vurno]; a null value leaves the key out.
    void writeSettings(std::initializer_list<std::pair<QString, QString>> keys);
    // Makes the link and runs SetComm.
    IndicatorLink& openLink();

    // What the screen shows while a frame of this weight is current.
    void expectConnectedScreen(const QString& weightText, bool stable);
    void expectDisconnectedScreen();

    RecordingView view;
    std::unique_ptr<IndicatorLink> link;
};

}  // namespace vurno::testing

// CSACubeDrillThruController: turns a cell of an OLAP cube view into the report records behind it.
// From the cell's dimension members it builds a record-selection formula, puts it into a filter
// and returns an OLE DB rowset over a search-result value grid, which the rowset controller fills
// with the matching records. It sends nothing itself; every request makes a new filter, grid and
// rowset and keeps none of them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "shared/lib/controller.h"
#include "tolvark/interfaces/CubeControllers.h"

namespace tolvark {

class CSACubeDrillThruController final
    : public Controller<CSACubeDrillThruController, IPQXCubeDrillThruController, olap::ISADrillThruRowsetProvider> {
public:
    static constexpr CLSID clsid = CLSID_CubeDrillThruController;
    static constexpr std::string_view unitName = "sacubedrillthrucontroller";

    static const platform::com::DispatchTable<CSACubeDrillThruController>& dispatchTable();

    // IPQXCubeDrillThruController
    HRESULT get_RowsetController(IPQXRowsetController** controller) override;
    HRESULT put_RowsetController(IPQXRowsetController* controller) override;
    HRESULT get_CubeViewDocument(olap::ICubeViewDocument** document) override;
    HRESULT put_CubeViewDocument(olap::ICubeViewDocument* document) override;
    HRESULT get_DataDefinition(sa::IPQXDataDefinition** definition) override;
    HRESULT put_DataDefinition(sa::IPQXDataDefinition* definition) override;
    HRESULT get_LocaleID(LONG* localeId) override;
    HRESULT put_LocaleID(LONG localeId) override;

    // olap::ISADrillThruRowsetProvider
    HRESULT GetRowset(olap::ICubeSelection* selection, oledb::IRowset** rowset) override;

private:
    // The messages of the missing parts.
    static constexpr UINT noCubeDataMessage = 16948;
    static constexpr UINT noCubeDefinitionMessage = 16949;
    static constexpr UINT noRowsetControllerMessage = 16950;
    static constexpr UINT noDataDefinitionMessage = 16951;

    friend platform::com::ClassAccess;
    // Reads the month names of the user's language once: a cube view shows the months by them.
    CSACubeDrillThruController();
    ~CSACubeDrillThruController() override = default;

    // The record-selection formula of the selection's cell over the document's cube.
    platform::com::ComBstr selectionFormula(olap::ICubeViewDocument* document, olap::ICubeSelection* selection);

    // Guarded by the object's critical section.
    platform::com::ComPtr<IPQXRowsetController> rowsetController_;
    platform::com::ComPtr<olap::ICubeViewDocument> cubeViewDocument_;
    platform::com::ComPtr<sa::IPQXDataDefinition> dataDefinition_;
    // Written by the constructor only, so read without the lock.
    const std::array<std::u16string, 12> monthNames_;
};

}  // namespace tolvark

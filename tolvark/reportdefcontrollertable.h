// The dispatch lines of IPQXReportDefController, which the layout controller and the server-side
// controller both serve: a class's table is these lines, then its own.
#pragma once

#include "platform/com/DispatchTable.h"
#include "tolvark/interfaces/ReportDefController.h"

namespace tolvark {

template <typename C, typename... Own>
platform::com::DispatchTable<C> reportDefControllerTable(const Own&... own)
{
    using namespace platform::com;
    namespace id = dispid::reportdef_controller;
    return DispatchTable<C>{
        property(u"RemoteAgent", id::RemoteAgent, &C::get_RemoteAgent, &C::put_RemoteAgent),
        method(u"Advise", id::Advise, &C::Advise),
        method(u"Unadvise", id::Unadvise, &C::Unadvise),
        property(u"ReportDefinition", id::ReportDefinition, &C::get_ReportDefinition, &C::put_ReportDefinition),
        property(u"UndoManager", id::UndoManager, &C::get_UndoManager, &C::put_UndoManager),
        property(u"LocaleID", id::LocaleID, &C::get_LocaleID, &C::put_LocaleID),
        method(u"AddChartObject", id::AddChartObject, &C::AddChartObject),
        method(u"RemoveChartObject", id::RemoveChartObject, &C::RemoveChartObject),
        method(u"ModifyChartObject", id::ModifyChartObject, &C::ModifyChartObject),
        method(u"QueryChartObjects", id::QueryChartObjects, &C::QueryChartObjects),
        method(u"ApplyReportStyle", id::ApplyReportStyle, &C::ApplyReportStyle),
        property(u"ReportStyle", id::ReportStyle, &C::get_ReportStyle),
        // Written only; clients assign it either way.
        propertyPut(u"DataDefinition", id::DataDefinition, &C::put_DataDefinition),
        propertyPutRef(u"DataDefinition", id::DataDefinition, &C::put_DataDefinition),
        own...,
    };
}

}  // namespace tolvark

// The collections of the data definition that the add/remove, move and modify actions change, each
// described once: the model interface its items are held under, the item kind the controller's
// events carry, the data definition's getter of the collection, whether a fill of the definition
// (UpdateData) appends its items or puts each at the index it had in the source, and the controller
// operations that reach it. The action families (action_datadef_addremove.h, action_datadef_move.h,
// action_datadef_modify.h) are templates over these descriptions, and the controller's bulk
// emptying and filling run over them, so a collection's operations are named in one place. Every
// operation throws _com_error as the controller raises it.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/reportserver/ModelInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "tolvark/datadefcontroller.h"

namespace tolvark::datadef_items {

// The definition's result fields (any field kind).
struct ResultFields {
    using Element = sa::IPQXField;
    static constexpr LONG kind = datadef_type::resultField;
    static constexpr auto collection = &sa::IPQXDataDefinition::get_ResultFields;
    static constexpr bool fillAppends = false;

    static platform::com::ComPtr<Element> get(CDataDefController& controller, LONG index);
    static LONG insert(CDataDefController& controller, LONG index, Element* element);
    static void removeAt(CDataDefController& controller, LONG index);
    static LONG moveTo(CDataDefController& controller, LONG from, LONG to);
    static void modifyAt(CDataDefController& controller, LONG index, Element* element);
};

struct Groups {
    using Element = sa::IPQXGroup;
    static constexpr LONG kind = datadef_type::group;
    static constexpr auto collection = &sa::IPQXDataDefinition::get_Groups;
    static constexpr bool fillAppends = false;

    static platform::com::ComPtr<Element> get(CDataDefController& controller, LONG index);
    static LONG insert(CDataDefController& controller, LONG index, Element* element);
    static void removeAt(CDataDefController& controller, LONG index);
    static LONG moveTo(CDataDefController& controller, LONG from, LONG to);
    static void modifyAt(CDataDefController& controller, LONG index, Element* element);
};

struct Sorts {
    using Element = sa::IPQXSort;
    static constexpr LONG kind = datadef_type::sort;
    static constexpr auto collection = &sa::IPQXDataDefinition::get_Sorts;
    static constexpr bool fillAppends = false;

    static platform::com::ComPtr<Element> get(CDataDefController& controller, LONG index);
    static LONG insert(CDataDefController& controller, LONG index, Element* element);
    static void removeAt(CDataDefController& controller, LONG index);
    static LONG moveTo(CDataDefController& controller, LONG from, LONG to);
    static void modifyAt(CDataDefController& controller, LONG index, Element* element);
};

// Parameter fields keep their order as the client gave it: they are never moved, and a fill appends
// them after those the definition holds already (a report's own prompts).
struct ParameterFields {
    using Element = sa::IPQXParameterField;
    static constexpr LONG kind = datadef_type::parameterField;
    static constexpr auto collection = &sa::IPQXDataDefinition::get_ParameterFields;
    static constexpr bool fillAppends = true;

    static platform::com::ComPtr<Element> get(CDataDefController& controller, LONG index);
    static LONG insert(CDataDefController& controller, LONG index, Element* element);
    static void removeAt(CDataDefController& controller, LONG index);
    static void modifyAt(CDataDefController& controller, LONG index, Element* element);
};

// The current values of a parameter field: the same collection and operations, told apart by the
// kind its events carry (a change of current values does not mark the definition modified).
struct ParameterFieldCurrentValues : ParameterFields {
    static constexpr LONG kind = datadef_type::parameterFieldCurrentValues;
};

// Formula fields: like parameter fields, never moved and appended by a fill.
struct FormulaFields {
    using Element = sa::IPQXFormulaField;
    static constexpr LONG kind = datadef_type::formulaField;
    static constexpr auto collection = &sa::IPQXDataDefinition::get_FormulaFields;
    static constexpr bool fillAppends = true;

    static platform::com::ComPtr<Element> get(CDataDefController& controller, LONG index);
    static LONG insert(CDataDefController& controller, LONG index, Element* element);
    static void removeAt(CDataDefController& controller, LONG index);
    static void modifyAt(CDataDefController& controller, LONG index, Element* element);
};

}  // namespace tolvark::datadef_items

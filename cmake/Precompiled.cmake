# vurno_precompile: the headers nearly every source of a library includes (the standard library,
# Qt, the COM runtime's declarations) are parsed once per library instead of once per source file.
# They were most of what a unit compiled; a clean build has to fit a 2-core machine. (Test programs
# are compiled in batches instead: see tests/CMakeLists.txt.)
#
#   vurno_precompile(<target> [QT_CORE] [QT_WIDGETS] [COM])
#
# QT_CORE and QT_WIDGETS need a target that links Qt6::Core (and Qt6::Widgets). Only headers of other projects and the COM runtime's stable declarations go in, so a
# change in product code never rebuilds a header set. A source must still include what it uses: the
# set is forced in front of every unit, so a missing include shows only in a build without it
# (-DVURNO_PCH=OFF): build one when moving includes around.
option(VURNO_PCH "Precompile the headers nearly every source includes" ON)

set(VURNO_PCH_STD
    <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstdio> <cstring> <filesystem>
    <functional> <map> <memory> <mutex> <new> <optional> <set> <source_location> <span> <string>
    <string_view> <thread> <tuple> <type_traits> <utility> <vector>)
set(VURNO_PCH_QT_CORE
    <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QObject>
    <QPointer> <QString> <QStringList> <QVariant>)
set(VURNO_PCH_QT_WIDGETS
    <QApplication> <QComboBox> <QGridLayout> <QHBoxLayout> <QKeyEvent> <QLabel> <QLineEdit>
    <QMdiArea> <QMdiSubWindow> <QProgressBar> <QPushButton> <QVBoxLayout> <QWidget>)
set(VURNO_PCH_COM
    "${PROJECT_SOURCE_DIR}/platform/com/ComTypes.h" "${PROJECT_SOURCE_DIR}/platform/com/Hresult.h"
    "${PROJECT_SOURCE_DIR}/platform/com/Guid.h" "${PROJECT_SOURCE_DIR}/platform/com/Unknown.h"
    "${PROJECT_SOURCE_DIR}/platform/com/ComPtr.h" "${PROJECT_SOURCE_DIR}/platform/com/Bstr.h"
    "${PROJECT_SOURCE_DIR}/platform/com/ComBstr.h" "${PROJECT_SOURCE_DIR}/platform/com/Variant.h"
    "${PROJECT_SOURCE_DIR}/platform/com/ComVariant.h" "${PROJECT_SOURCE_DIR}/platform/com/Dispatch.h"
    "${PROJECT_SOURCE_DIR}/platform/com/DispatchTable.h"
    "${PROJECT_SOURCE_DIR}/platform/com/ComObject.h")

function(vurno_precompile target)
  if(NOT VURNO_PCH)
    return()
  endif()
  # A target of one or two units gains nothing: the header set costs as much as a unit.
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
  list(LENGTH sources units)
  if(units LESS 3)
    return()
  endif()
  cmake_parse_arguments(PCH "QT_CORE;QT_WIDGETS;COM" "" "" ${ARGN})
  set(headers ${VURNO_PCH_STD})
  if(PCH_QT_CORE OR PCH_QT_WIDGETS)
    list(APPEND headers ${VURNO_PCH_QT_CORE})
  endif()
  if(PCH_QT_WIDGETS)
    list(APPEND headers ${VURNO_PCH_QT_WIDGETS})
  endif()
  if(PCH_COM)
    list(APPEND headers ${VURNO_PCH_COM})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

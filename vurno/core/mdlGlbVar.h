// The program-wide state that more than one window needs: the one database
// connection, the settings and database paths, the logged-in user and rights,
// the rows picked in one window for the next, and the report hand-over.
// Written and read from window event handlers only (one thread).
#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace platform::reportrt {
class Application;
class Report;
}  // namespace platform::reportrt

namespace vurno {

// The report period the report screens hand to the viewer.
struct ReportPeriodState {
    int fromYear = 0, fromMonth = 0, fromDay = 0;
    int toYear = 0, toMonth = 0, toDay = 0;
    QString fromYearText, fromMonthText, fromDayText;  // for selection formulas
    QString toYearText, toMonthText, toDayText;
    QString fromText, toText;                          // for display
};

namespace mdlGlbVar {

inline std::unique_ptr<platform::db::Connection> Conn;
inline QString IniFile;
inline QString DBPath;
inline QString FotoPath;
inline QString BackupPath;

inline QString UserName;
inline QString UserBagian;
inline QString CompanyName;
inline QString CompanyAddress1;
inline QString CompanyAddress2;

// The logged-in user's 17 rights.
inline bool HA_FPV = false, HA_FPI = false, HA_FPE = false, HA_FPH = false;
inline bool HA_FMV = false, HA_FMI = false, HA_FME = false, HA_FMH = false;
inline bool HA_TransV = false, HA_TransI = false, HA_TransE = false, HA_TransH = false;
inline bool HA_TransCU = false, HA_Lap = false, HA_THA = false, HA_TBD = false, HA_TOpt = false;

inline QString ReportName;
inline ReportPeriodState ReportPeriod;
inline std::shared_ptr<platform::reportrt::Application> OrvexApp;
inline std::shared_ptr<platform::reportrt::Report> ReportDoc;

// Keys and rows picked in a list for the window it opens. Whole numbers here:
// they only ever carry keys and grid rows.
inline std::int64_t SelectedKey = 0;
inline std::int64_t SelectedKodeBrg = 0;
inline int SelectedRow = 0;
inline QString SelectedNoRecord;
inline std::int64_t SelectedKodeTimb1 = 0;

}  // namespace mdlGlbVar

// The rights field names in the table's order; the login reads them in this
// order and the rights screen shows them in it.
inline constexpr const char* kRightNames[17] = {
    "HA_FPV",    "HA_FPI",    "HA_FPE",    "HA_FPH",     "HA_FMV", "HA_FMI", "HA_FME", "HA_FMH", "HA_TransV",
    "HA_TransI", "HA_TransE", "HA_TransH", "HA_TransCU", "HA_Lap", "HA_THA", "HA_TBD", "HA_TOpt"};

// The right of the given index (0..16) in kRightNames' order.
bool& rightAt(int index);

// Forgets the logged-in user, the rights and the picked rows (at logout and
// before each login), keeping the connection and the paths.
void clearSession();

}  // namespace vurno

// The one exception type of the platform layers: a runtime error number and
// its description, as the windows show them ("Err number : ..." boxes).
#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

class VbError : public std::runtime_error {
public:
    VbError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number), description_(description)
    {
    }

    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }

private:
    int number_;
    QString description_;
};

// Error numbers the windows branch on.
namespace err {
inline constexpr int InvalidProcedureCall = 5;
inline constexpr int FileNotFound = 53;
inline constexpr int InputPastEnd = 62;
inline constexpr int PathNotFound = 76;
inline constexpr int InvalidRow = 381;  // a grid row that does not exist
}  // namespace err

}  // namespace platform

// Finds the window the real boxes belong to.
#include "platform/forms/QtBoxPresenter.h"

#include <QApplication>

#include "platform/vb/VbError.h"

namespace platform::forms {

QWidget* boxOwner()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        throw VbError(err::InvalidProcedureCall,
                      QStringLiteral("A box can only be shown in a windowed application"));
    return QApplication::activeWindow();
}

}  // namespace platform::forms

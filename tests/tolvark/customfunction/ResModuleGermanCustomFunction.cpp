// A German resource module for the custom-function controller's tests: the texts of its refusals
// and of the missing agent, so that a refusal can be read in a second language.
#include <iterator>

#include "tests/tolvark/resources/TestResModule.h"

namespace tolvark::resources::testing {
namespace {

constexpr ResString strings[] = {
    {16897, u"Der Remote-Agent ist nicht gesetzt"},
    {17002, u"Die Syntax der benutzerdefinierten Funktion wird vom Bericht nicht unterst\u00fctzt."},
    {17089, u"Der Name der benutzerdefinierten Funktion fehlt."},
    {17090, u"Die benutzerdefinierte Funktion %1 ist im Bericht nicht vorhanden."},
    {17091, u"Der Name der benutzerdefinierten Funktion kann nicht ge\u00e4ndert werden."},
    {17092, u"Die Syntax der benutzerdefinierten Funktion ist ung\u00fcltig."},
};

}  // namespace

const ResStringTable moduleTable{0x0407, static_cast<std::uint32_t>(std::size(strings)), strings};
const std::uint32_t moduleVersion = resModuleVersion;

}  // namespace tolvark::resources::testing

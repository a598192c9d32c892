#pragma once
// Kvistra's icon drawn in code (a branching twig), the same picture as
// packaging/kvistra.svg, so the window needs no SVG image plug-in.

#include <QIcon>

namespace kvistra {

QIcon KvistraIcon();

}  // namespace kvistra

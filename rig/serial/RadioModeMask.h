#pragma once

#include <QStringList>
#include <cstdint>
#include <initializer_list>

// Supported-mode masks written as the mode names the radio tables use: bit
// n - 1 stands for native mode n.
namespace RadioModeMask {

// Every name must be one of the 55 native mode names.
std::uint64_t of(std::initializer_list<const char *> names);
// CW, LSB, USB, FM and AM: what a radio offers unless its model says more.
std::uint64_t defaultSet();
// The names of the set bits, in native order.
QStringList names(std::uint64_t mask);

} // namespace RadioModeMask

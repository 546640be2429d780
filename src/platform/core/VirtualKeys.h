#pragma once

#include <QtGlobal>

// Key handlers speak virtual-key codes (Enter 13, F4 115, F5 116), as the commands name them.
namespace VirtualKeys {
constexpr quint16 Return = 13;
constexpr quint16 Escape = 27;
constexpr quint16 Insert = 45;
constexpr quint16 Delete = 46;
constexpr quint16 F4 = 115;
constexpr quint16 F5 = 116;

// 0 for a key that has no virtual-key code.
quint16 FromQtKey(int qtKey);
}

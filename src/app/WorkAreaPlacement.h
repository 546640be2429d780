#pragma once

class QWidget;

// Places a top-level window, before its first show, so that the whole of it, the frame that
// the window manager draws included, covers the primary screen's work area in the normal
// window state. Nothing moves it again afterwards.
void PlaceOverWorkArea(QWidget& window);

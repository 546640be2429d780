#pragma once

// Work done beside the window on a thread of its own: a load's read, a count, a spill.
namespace BackgroundWork {

// Called first on such a thread: it then takes far less of a busy processor than the window's
// thread does. Its results wait for the window anyway, and a window that waits for a
// processor freezes.
void YieldToTheWindow();

} // namespace BackgroundWork

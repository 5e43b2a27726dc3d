#pragma once

#include <functional>

class QWidget;

namespace ovra {

// Calls `then` once, just after the first frame of a top-level widget that `isWatched` accepts
// has been painted and handed to the display. Work that can wait for the window (loading the
// trusted roots, for one) hangs off this.
void onFirstFrame(std::function<bool(const QWidget *)> isWatched, std::function<void()> then);

// When OVRA_FIRST_FRAME_FILE names a file, writes the current time (milliseconds since the
// epoch) and the processor time the process has used (milliseconds) into it, one per line; the
// start-up benchmark reads them.
void writeFirstFrameMarker();

} // namespace ovra
